#include "host/command_line.h"

#include "host/host_state.h"

namespace host {
namespace {

std::string& Tail() { return TheHostState().commandTail; }

}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  Tail() = tail.substr(0, 127);
}

std::string CommandTail() { return Tail(); }

}  // namespace host

#include "host/command_line.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "host/host_state.h"
#include "host/termios_serial.h"

namespace host {
namespace {

constexpr std::size_t kTailLength = 127;

CommandLine& InForce() { return TheHostState().commandLine; }

// The port number of "COMn" in any case; 0 for anything else, -1 for a COM port other than
// 1 to 4.
int ComPortNumber(std::string_view value) {
  if (value.size() < 4) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(value[i])) != "COM"[i]) return 0;
  }
  for (const char c : value.substr(3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return 0;
  }
  return value.size() == 4 && value[3] >= '1' && value[3] <= '4' ? value[3] - '0' : -1;
}

// Puts the value of one --port into line; a problem when there is one.
void TakePortValue(CommandLine& line, const char* value) {
  if (!line.portDevice.empty()) {
    line.problem = "--port is given more than once";
    return;
  }
  const std::string_view device = value != nullptr ? value : "";
  if (device.empty() || device.front() == '-') {
    line.problem = "--port needs a device, as in --port /dev/ttyUSB0";
    return;
  }
  const int port = ComPortNumber(device);
  if (port < 0) {
    line.problem = "--port " + std::string(device) + ": the ports are COM1 to COM4";
    return;
  }
  line.portDevice = port > 0 ? ComPortDevicePath(static_cast<std::uint8_t>(port)) : device;
  line.comPort = port;
}

// Puts the value of one --trace into line; a problem when there is one.
void TakeTraceValue(CommandLine& line, const char* value) {
  if (!line.traceFile.empty()) {
    line.problem = "--trace is given more than once";
    return;
  }
  if (value == nullptr || *value == '\0') {
    line.problem = "--trace needs the name of a file";
    return;
  }
  line.traceFile = value;
}

// The options that take a value, each kept out of the tail with it.
struct ValueOption {
  std::string_view name;
  void (*take)(CommandLine& line, const char* value);
};
constexpr ValueOption kValueOptions[] = {
    {"--port", TakePortValue},
    {"--trace", TakeTraceValue},
};

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc && line.problem.empty(); ++i) {
    const std::string_view argument = argv[i];
    const auto option = std::find_if(
        std::begin(kValueOptions), std::end(kValueOptions), [argument](const ValueOption& o) {
          return argument == o.name ||
                 (argument.starts_with(o.name) && argument[o.name.size()] == '=');
        });
    if (option == std::end(kValueOptions)) {
      line.tail += ' ';
      line.tail += argument;
    } else if (argument == option->name) {
      option->take(line, i + 1 < argc ? argv[i + 1] : nullptr);
      ++i;
    } else {
      option->take(line, argv[i] + option->name.size() + 1);
    }
  }
  line.tail = line.tail.substr(0, kTailLength);
  return line;
}

void SetCommandLine(int argc, char** argv) { InForce() = ReadCommandLine(argc, argv); }

std::string CommandTail() { return InForce().tail; }

std::string CommandLinePort() { return InForce().portDevice; }

std::string CommandLineTrace() { return InForce().traceFile; }

std::string CommandLineProblem() { return InForce().problem; }

}  // namespace host

#include "host/seams.h"

#include "host/memory_terminal.h"
#include "host/virtual_clock.h"

namespace host {
namespace {

// Until main installs the real seams, the program runs on the in-memory ones, so that a
// test that forgets to install its own never touches the user's terminal.
VirtualClock& FallbackClock() {
  static VirtualClock clock;
  return clock;
}

MemoryTerminal& FallbackTerminal() {
  static MemoryTerminal terminal(FallbackClock());
  return terminal;
}

Terminal* currentTerminal = nullptr;
Clock* currentClock = nullptr;

}  // namespace

Terminal& TheTerminal() { return currentTerminal ? *currentTerminal : FallbackTerminal(); }
Clock& TheClock() { return currentClock ? *currentClock : FallbackClock(); }
void UseTerminal(Terminal& terminal) { currentTerminal = &terminal; }
void UseClock(Clock& clock) { currentClock = &clock; }

void ShowScreen() { TheTerminal().Show(Video()); }

TextMemory& Video() {
  static TextMemory memory;
  return memory;
}

}  // namespace host

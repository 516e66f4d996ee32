/*
 * Gives each fuzz input a program with its state reset and its clock and terminal replaced by the
 * machine's own. Waits for a key reach Poll, which queues an answer before the base terminal
 * looks. Targets end a broken expectation through Fail.
 */
#include "fuzz/fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "config/config_state.h"
#include "controls/controls_state.h"
#include "host/host_state.h"
#include "host/key_codes.h"
#include "host/seams.h"
#include "screen/screen_state.h"
#include "system/system_state.h"

namespace fuzz {
namespace {

void ResetAllLayers() {
  ResetConfigState();
  ResetControlsState();
  ResetScreenState();
  ResetSystemState();
  host::ResetHostState();
}

}  // namespace

bool AnsweringTerminal::Poll(host::KeyQueue& queue, int timeoutMs) {
  // A look without waiting finds what was typed; a wait is answered at once.
  if (timeoutMs > 0 && pendingKeys() == 0) {
    // The answer is chosen from the screen as it stands now; an empty function means Enter.
    Type({answer_ ? answer_(shown()) : host::key_codes::kKeyEnter});
  }
  return MemoryTerminal::Poll(queue, timeoutMs);
}

FuzzMachine::FuzzMachine(AnsweringTerminal::Answer answer) : terminal(clock, std::move(answer)) {
  ResetAllLayers();
  host::UseClock(clock);
  host::UseTerminal(terminal);
}

FuzzMachine::~FuzzMachine() { ResetAllLayers(); }

bool Shows(const host::TextMemory& shown, std::string_view text) {
  std::string screen;
  screen.reserve(shown.cells.size());
  // Cells are joined without row breaks, so a match may run across a row's end.
  for (const host::Cell& cell : shown.cells) screen.push_back(static_cast<char>(cell.ch));
  return screen.find(text) != std::string::npos;
}

void PrintBytes(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "%s (%zu bytes):", what, bytes.size());
  // The mask undoes sign extension: where char is signed, byte 80 would otherwise print as
  // FFFFFF80.
  for (char c : bytes) std::fprintf(stderr, " %02X", static_cast<unsigned>(c & 0xFF));
  std::fputc('\n', stderr);
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  // Aborting lets libFuzzer record the input as a crash.
  std::abort();
}

}  // namespace fuzz

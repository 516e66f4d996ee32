// The machine a fuzz target runs the program's code on: every layer's state fresh, the
// in-memory terminal and the virtual clock as the seams, and a user who answers every wait
// for a key at once, with the key the target chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/key_queue.h"
#include "host_doubles/memory_terminal.h"
#include "host_doubles/virtual_clock.h"

namespace fuzz {

// The in-memory terminal whose user types one key whenever the program waits for one.
class AnsweringTerminal : public host::MemoryTerminal {
 public:
  using Answer = std::function<host::KeyCode(const host::TextMemory& shown)>;
  AnsweringTerminal(host::VirtualClock& clock, Answer answer)
      : MemoryTerminal(clock), answer_(std::move(answer)) {}
  bool Poll(host::KeyQueue& queue, int timeoutMs) override;

 private:
  Answer answer_;
};

class FuzzMachine {
 public:
  // Enter for every wait unless `answer` says otherwise.
  explicit FuzzMachine(AnsweringTerminal::Answer answer = nullptr);
  ~FuzzMachine();
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;

  host::VirtualClock clock;
  AnsweringTerminal terminal;
};

// True when the text stands anywhere on the screen.
bool Shows(const host::TextMemory& shown, std::string_view text);

// Writes the bytes in hexadecimal on standard error, to explain a finding.
void PrintBytes(const char* what, std::string_view bytes);

// Ends the run as a finding, with the reason on standard error.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz

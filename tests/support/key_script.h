// Drives a modal loop (a menu, the help viewer, the About box) from keys on virtual time and
// keeps the screen as it was just before each step's keys arrived, so that a test can look
// at every screen the loop went through after the loop has returned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/key_queue.h"
#include "host/text_memory.h"
#include "host_doubles/memory_terminal.h"
#include "host_doubles/virtual_clock.h"

class KeyScript {
 public:
  // Steps kStepMs apart, the first kStepMs from now: long enough for any window to finish
  // growing, so that no key is dropped by an animation.
  static constexpr std::uint64_t kStepMs = 1000;

  KeyScript(host::VirtualClock& clock, host::MemoryTerminal& terminal,
            std::vector<std::vector<host::Keystroke>> steps)
      : screens_(steps.size()) {
    const std::uint64_t start = clock.NowMs();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::uint64_t at = start + kStepMs * (i + 1);
      clock.At(at - 1, [this, i] { screens_[i] = host::Video(); });
      terminal.TypeAt(at - start, steps[i]);
    }
  }
  KeyScript(const KeyScript&) = delete;
  KeyScript& operator=(const KeyScript&) = delete;

  // The screen before step i's keys.
  const host::TextMemory& Before(std::size_t step) const { return screens_.at(step); }
  std::size_t Steps() const { return screens_.size(); }

 private:
  std::vector<host::TextMemory> screens_;
};

// The text of count cells from (column, row) of a kept screen, as code-page-437 bytes.
inline std::string TextOf(const host::TextMemory& screen, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>(screen.cells[(row - 1) * host::kColumns + column - 1 + i].ch);
  }
  return text;
}

inline std::uint8_t AttrOf(const host::TextMemory& screen, int column, int row) {
  return screen.cells[(row - 1) * host::kColumns + column - 1].attr;
}

// A keystroke as the keyboard buffer holds it: one key value, a typed character or a named key
// (an extended key: a function, cursor or editing key), which the decoder makes and the menus and
// fields act on as it is. A character with a code of 128 or more is never taken for a named key.
#pragma once

#include <cstdint>

namespace host {

// A typed character's code-page-437 code (0-255), or a named key: kNamedKeyBit plus the key's
// number in the PC's key code table (its scan code + 128, so F1 is kNamedKeyBit | 187). 0 is no
// key.
using KeyCode = std::uint16_t;
constexpr KeyCode kNamedKeyBit = 0x100;

constexpr bool IsNamedKey(KeyCode key) { return (key & kNamedKeyBit) != 0; }

class Keystroke {
 public:
  constexpr Keystroke() = default;
  // Not explicit, so that key tables and scripts name keys by their codes.
  constexpr Keystroke(KeyCode code) : code_(code) {}

  // A typed character; pasted when it is part of a paste rather than typed, which the queue
  // keeps more of.
  static constexpr Keystroke Character(std::uint8_t ch, bool pasted = false) {
    Keystroke key(ch);
    key.pasted_ = pasted;
    return key;
  }

  constexpr KeyCode Code() const { return code_; }
  constexpr bool None() const { return code_ == 0; }
  constexpr bool Pasted() const { return pasted_; }
  constexpr void MarkPasted() { pasted_ = true; }

  constexpr bool operator==(const Keystroke&) const = default;

 private:
  KeyCode code_ = 0;
  bool pasted_ = false;
};

}  // namespace host

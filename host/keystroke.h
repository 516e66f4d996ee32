// A keystroke as the keyboard buffer holds it: a typed character, or an extended key (a
// function, cursor or editing key) by its scan code, so that a character with a code of 128 or
// more is never taken for the extended key whose key code is the same number.
#pragma once

#include <cstdint>

namespace host {

// One byte: a character's code, or an extended key's scan code + 128 (the key code table).
using KeyCode = std::uint8_t;

struct Keystroke {
  // The typed character; 0 for an extended key.
  std::uint8_t character = 0;
  // The extended key's scan code; 0 for a typed character.
  std::uint8_t scanCode = 0;
  // Part of a paste rather than typed: the queue keeps more of these.
  bool pasted = false;

  constexpr Keystroke() = default;
  // The key code table's reading of a code: below 128 a character, from 128 an extended key.
  // Not explicit, so that key tables and scripts name keys by their codes.
  constexpr Keystroke(KeyCode code)
      : character(code < 0x80 ? code : 0), scanCode(code < 0x80 ? 0 : code & 0x7F) {}

  static constexpr Keystroke Character(std::uint8_t ch, bool pasted = false) {
    Keystroke key;
    key.character = ch;
    key.pasted = pasted;
    return key;
  }

  constexpr bool None() const { return character == 0 && scanCode == 0; }
  constexpr bool Extended() const { return character == 0 && scanCode != 0; }
  // The key code: the character, or the scan code + 128; 0 for no keystroke.
  constexpr KeyCode Code() const {
    return Extended() ? static_cast<KeyCode>(scanCode | 0x80) : character;
  }

  constexpr bool operator==(const Keystroke&) const = default;
};

}  // namespace host

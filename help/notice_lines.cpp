/*
 * Builds the two notice lines from bytes that Scramble prepares while compiling. Unscramble
 * applies the same exclusive or with the key stored beside the bytes, which undoes the first: K is
 * 4Bh, 4Bh with 5Ah gives 11h, and 11h with 5Ah gives 4Bh again.
 */
#include "help/notice_lines.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

template <std::size_t Length>
struct ScrambledLine {
  std::uint8_t key;
  std::array<std::uint8_t, Length> bytes;
};

// Runs only while compiling, so the plain text never reaches the program file.
template <std::size_t Size>
consteval ScrambledLine<Size - 1> Scramble(const char (&text)[Size], std::uint8_t key) {
  ScrambledLine<Size - 1> line{key, {}};
  // Size counts the closing null of the literal, which is left out: 63 characters give 62 bytes.
  for (std::size_t i = 0; i + 1 < Size; ++i) {
    line.bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key);
  }
  return line;
}

constexpr auto kFirst =
    Scramble("Kavella system: designed and written by the Kavella team, 1994", 0x5A);
constexpr auto kSecond =
    Scramble("Copyright (C) 1994, the Kavella team. All rights reserved.", 0xA7);
static_assert(kFirst.bytes.size() == 62 && kSecond.bytes.size() == 58);

template <std::size_t Length>
std::string Unscramble(const ScrambledLine<Length>& line) {
  std::string text(Length, ' ');
  for (std::size_t i = 0; i < Length; ++i) {
    text[i] = static_cast<char>(line.bytes[i] ^ line.key);
  }
  return text;
}

}  // namespace

std::string FirstNoticeLine() { return Unscramble(kFirst); }

std::string SecondNoticeLine() { return Unscramble(kSecond); }

// UTF-8, the system's encoding of names and of typed text: one character decoded at a time,
// and a name from the system made into code-page-437 text for the screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// The character at the start of `bytes` (not empty): its code point and its length in bytes.
// No code point for bytes that are no UTF-8 (a stray or invalid byte, an overlong form, a
// surrogate, past U+10FFFF); the length is then that of the bad part, at least 1. A length
// of 0 when `bytes` end inside the character.
struct Utf8Character {
  std::optional<char32_t> codePoint;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8(std::string_view bytes);

// What stands for a character of a name that code page 437 lacks, and for bytes that are no
// UTF-8: the question mark, as the system's own conversion to code page 437 gives it.
constexpr char kNameStandIn = '?';

// A file or folder name as the system gives it (UTF-8 bytes), shown in code page 437: ASCII
// as itself, every other character as its code-page-437 character from 80h up, control
// characters and those the code page lacks as the stand-in. Only for showing: the file is
// opened by its bytes.
std::string NameForScreen(std::string_view bytes);

}  // namespace terminal

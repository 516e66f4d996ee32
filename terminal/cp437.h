// Code page 437, the PC's character set: the Unicode glyph of each of its 256 characters (the
// control range and 7Fh as their screen glyphs), the way back from a typed character, and the
// nearest line-drawing or ASCII character for a terminal without Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

// The glyph the PC shows for `ch`; 00h shows as a blank (U+0020).
char32_t Cp437ToUnicode(std::uint8_t ch);

// The code-page-437 character whose glyph is `codePoint` (a few look-alikes too, such as Greek
// beta for the sharp s); none when the code page lacks it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t c);

// What stands for a character on a terminal without Unicode: the VT100 line-drawing letter
// ('q' horizontal line, 'l' upper left corner, ...; 0 when none fits) and the nearest
// printable ASCII character, used when there is no line drawing either.
struct Cp437Fallback {
  char lineDrawing;
  char ascii;
};
Cp437Fallback FallbackOf(std::uint8_t ch);

}  // namespace terminal

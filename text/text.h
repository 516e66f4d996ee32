// The small builders and clamped substring operations on ShortString (host/short_string.h)
// that every part of the program uses. Results that would grow past 255 characters are cut at
// 255.
#pragma once

#include <cstdint>
#include <string>

#include "host/short_string.h"

// Cuts a text to a ShortString's 255 characters.
ShortString Short(std::string text);

ShortString Spaces(std::uint8_t count);
ShortString Replicate(char ch, std::uint8_t count);
// Two upper-case hexadecimal digits, high half first.
ShortString HexByte(std::uint8_t value);
// 0-99 as two digits with a leading zero ("07").
ShortString TwoDigits(std::uint8_t value);
// As TwoDigits, with a blank for a tens digit 0 (" 7").
ShortString TwoDigitsBlank(std::uint8_t value);
// "a"-"z" to "A"-"Z"; every other byte unchanged.
ShortString UpperCase(const ShortString& text);
char UpperCaseLetter(char ch);
// Cuts text to width characters with "..." in its middle; widths below 5 and texts that
// fit are left unchanged.
ShortString ShortenText(const ShortString& text, std::uint16_t width);

// The clamped substring: Index is 1-based; out-of-range parts are clamped, never an error.
ShortString CopyText(const ShortString& text, std::int16_t index, std::int16_t count);
// 1-based position of the first occurrence of sub in text; 0 when sub is empty or absent.
std::uint8_t FindText(const ShortString& sub, const ShortString& text);

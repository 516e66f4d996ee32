// The small builders and clamped substring operations on ShortString (host/short_string.h)
// that every part of the program uses. Results that would grow past 255 characters are cut at
// 255.
#pragma once

#include <cstddef>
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

// Positions in the two below count from 1, as the columns of a field and the cuts of
// ShortenText do.
// The clamped substring: at most count characters from index on. An index below 1 counts as
// 1 and a negative count as 0; an index past the end gives the empty text, never an error.
ShortString CopyText(const ShortString& text, int index, int count);
// The position of the first occurrence of sub in text; 0 when sub is empty or absent.
std::size_t FindText(const ShortString& sub, const ShortString& text);

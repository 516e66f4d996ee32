// The small builders and clamped substring operations on the program's texts that every part
// of the program uses. A text is at most 255 code-page-437 characters: results that would grow
// past that are cut at 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most characters a text of the program holds.
constexpr std::size_t kTextCapacity = 255;

// Cuts a text to 255 characters.
std::string Short(std::string text);

std::string Spaces(std::uint8_t count);
std::string Replicate(char ch, std::uint8_t count);
// Two upper-case hexadecimal digits, high half first.
std::string HexByte(std::uint8_t value);
// 0-99 as two digits with a leading zero ("07").
std::string TwoDigits(std::uint8_t value);
// As TwoDigits, with a blank for a tens digit 0 (" 7").
std::string TwoDigitsBlank(std::uint8_t value);
// "a"-"z" to "A"-"Z"; every other byte unchanged.
std::string UpperCase(const std::string& text);
char UpperCaseLetter(char ch);
// Cuts text to width characters with "..." in its middle; widths below 5 and texts that
// fit are left unchanged.
std::string ShortenText(const std::string& text, std::uint16_t width);

// Positions in the two below count from 1, as the columns of a field and the cuts of
// ShortenText do.
// The clamped substring: at most count characters from index on. An index below 1 counts as
// 1 and a negative count as 0; an index past the end gives the empty text, never an error.
std::string CopyText(const std::string& text, int index, int count);
// The position of the first occurrence of sub in text; 0 when sub is empty or absent.
std::size_t FindText(const std::string& sub, const std::string& text);

/*
 * Builds, cuts and searches the program's texts, handing back new strings and leaving the caller's
 * untouched. ShortenText joins two CopyText cuts, so both count from 1, and FindText uses the same
 * scale, which leaves 0 free for "not found". Repeat counts are single bytes, so Spaces and
 * Replicate cannot pass 255 characters.
 */
#include "text/text.h"

#include <algorithm>

std::string Short(std::string text) {
  if (text.size() > kTextCapacity) text.resize(kTextCapacity);
  return text;
}

std::string Spaces(std::uint8_t count) { return std::string(count, ' '); }

std::string Replicate(char ch, std::uint8_t count) { return std::string(count, ch); }

std::string HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string TwoDigits(std::uint8_t value) {
  // The tens are taken modulo 10, so a value past 99 loses its hundreds: 123 gives "23".
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string TwoDigitsBlank(std::uint8_t value) {
  std::string digits = TwoDigits(value);
  if (digits[0] == '0') digits[0] = ' ';
  return digits;
}

std::string UpperCase(const std::string& text) {
  std::string upper = text;
  for (char& ch : upper) ch = UpperCaseLetter(ch);
  return upper;
}

char UpperCaseLetter(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

std::string ShortenText(const std::string& text, std::uint16_t width) {
  if (width < 5 || text.size() <= width) return text;
  // Width 9 on 20 characters: half is 4, so characters 1-3, the dots and 18-20 make 9. Width 10
  // keeps 1-4 and the same tail.
  const int half = width / 2;
  const int length = static_cast<int>(text.size());
  // The head keeps Half - 1 characters; the tail fills the rest of the width after the dots.
  const int tailIndex = width % 2 == 1 ? length - half + 2 : length - half + 3;
  const int tailCount = width % 2 == 1 ? half - 1 : half - 2;
  return CopyText(text, 1, half - 1) + "..." + CopyText(text, tailIndex, tailCount);
}

std::string CopyText(const std::string& text, int index, int count) {
  const auto from = static_cast<std::size_t>(std::max(index, 1));
  // substr throws when its start lies past the end, so that case leaves here.
  if (from > text.size()) return {};
  return text.substr(from - 1, static_cast<std::size_t>(std::max(count, 0)));
}

std::size_t FindText(const std::string& sub, const std::string& text) {
  if (sub.empty()) return 0;
  const std::size_t found = text.find(sub);
  return found == std::string::npos ? 0 : found + 1;
}

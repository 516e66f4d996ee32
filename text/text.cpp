#include "text/text.h"

#include <algorithm>

ShortString Short(std::string text) {
  if (text.size() > kShortStringCapacity) text.resize(kShortStringCapacity);
  return text;
}

ShortString Spaces(std::uint8_t count) { return ShortString(count, ' '); }

ShortString Replicate(char ch, std::uint8_t count) { return ShortString(count, ch); }

ShortString HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

ShortString TwoDigits(std::uint8_t value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

ShortString TwoDigitsBlank(std::uint8_t value) {
  ShortString digits = TwoDigits(value);
  if (digits[0] == '0') digits[0] = ' ';
  return digits;
}

ShortString UpperCase(const ShortString& text) {
  ShortString upper = text;
  for (char& ch : upper) ch = UpperCaseLetter(ch);
  return upper;
}

char UpperCaseLetter(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

ShortString ShortenText(const ShortString& text, std::uint16_t width) {
  if (width < 5 || text.size() <= width) return text;
  const int half = width / 2;
  const int length = static_cast<int>(text.size());
  // The head keeps Half - 1 characters; the tail fills the rest of the width after the dots.
  const int tailIndex = width % 2 == 1 ? length - half + 2 : length - half + 3;
  const int tailCount = width % 2 == 1 ? half - 1 : half - 2;
  return CopyText(text, 1, half - 1) + "..." + CopyText(text, tailIndex, tailCount);
}

ShortString CopyText(const ShortString& text, int index, int count) {
  const auto from = static_cast<std::size_t>(std::max(index, 1));
  if (from > text.size()) return {};
  return text.substr(from - 1, static_cast<std::size_t>(std::max(count, 0)));
}

std::size_t FindText(const ShortString& sub, const ShortString& text) {
  if (sub.empty()) return 0;
  const std::size_t found = text.find(sub);
  return found == ShortString::npos ? 0 : found + 1;
}

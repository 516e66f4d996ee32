#include "terminal/utf8.h"

#include <algorithm>
#include <iterator>

#include "terminal/cp437.h"

namespace terminal {
namespace {

// RFC 3629: the lead byte gives the length and the range of the second byte, which excludes
// overlong forms, surrogates and code points past U+10FFFF.
struct Utf8Lead {
  unsigned char first, last;
  std::size_t length;
  unsigned char secondMin, secondMax;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

Utf8Character DecodeUtf8(std::string_view bytes) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  auto found = std::find_if(
      std::begin(kUtf8Leads), std::end(kUtf8Leads),
      [lead](const Utf8Lead& entry) { return lead >= entry.first && lead <= entry.last; });
  if (found == std::end(kUtf8Leads)) return {std::nullopt, 1};
  char32_t codePoint = lead & (0x7F >> found->length);
  for (std::size_t k = 1; k < found->length; ++k) {
    if (k >= bytes.size()) return {std::nullopt, 0};
    const unsigned char next = bytes[k];
    const unsigned char low = k == 1 ? found->secondMin : 0x80;
    const unsigned char high = k == 1 ? found->secondMax : 0xBF;
    if (next < low || next > high) return {std::nullopt, k};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {codePoint, found->length};
}

std::string NameForScreen(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8(bytes);
    const std::size_t length = std::max<std::size_t>(character.length, 1);
    const std::optional<char32_t> codePoint = character.codePoint;
    if (codePoint && *codePoint >= 0x20 && *codePoint < 0x7F) {
      text += static_cast<char>(*codePoint);
    } else {
      // The PC's glyphs of the control codes stay out: text with a control code in it is not
      // always written as it stands.
      const auto ch = codePoint && *codePoint >= 0x80 ? UnicodeToCp437(*codePoint) : std::nullopt;
      text += ch && *ch >= 0x80 ? static_cast<char>(*ch) : kNameStandIn;
    }
    bytes.remove_prefix(std::min(length, bytes.size()));
  }
  return text;
}

}  // namespace terminal

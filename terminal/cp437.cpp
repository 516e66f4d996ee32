/*
 * Translates between the PC's character bytes and Unicode, and gives substitutes for terminals
 * that cannot show a glyph. Everything rests on GlyphOf, which finds a byte's entry in constant
 * tables: Cp437ToUnicode and FallbackOf read its fields, while UnicodeToCp437 searches a reverse
 * table built from the same entries plus a few look-alikes. A change to a glyph table therefore
 * changes both directions at once. AppendUtf8 stands apart and only encodes a code point for
 * output.
 */
#include "terminal/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace terminal {
namespace {

// One byte's three forms. lineDrawing is the letter of the terminal's alternate character set, in
// the VT100 manner ('q' a horizontal line, 'x' a vertical one), or 0 where that set has nothing
// fitting; single and double box lines share letters there. ascii is the last resort and is filled
// in for each byte, so it needs no test for 0.
struct Glyph {
  char32_t unicode;
  char lineDrawing;
  char ascii;
};

// 00h-1Fh: the glyphs the PC's character generator shows for the control codes.
constexpr Glyph kControlGlyphs[32] = {
    {U'\u0020', 0, ' '},   {U'\u263A', 0, 'o'},   {U'\u263B', 0, 'o'},   {U'\u2665', 0, '*'},
    {U'\u2666', '`', '*'}, {U'\u2663', 0, '*'},   {U'\u2660', 0, '*'},   {U'\u2022', '~', '*'},
    {U'\u25D8', 0, '#'},   {U'\u25CB', 0, 'o'},   {U'\u25D9', 0, '#'},   {U'\u2642', 0, 'm'},
    {U'\u2640', 0, 'f'},   {U'\u266A', 0, 'd'},   {U'\u266B', 0, 'd'},   {U'\u263C', 0, '*'},
    {U'\u25BA', '+', '>'}, {U'\u25C4', ',', '<'}, {U'\u2195', 0, '|'},   {U'\u203C', 0, '!'},
    {U'\u00B6', 0, 'P'},   {U'\u00A7', 0, 'S'},   {U'\u25AC', 0, '_'},   {U'\u21A8', 0, '|'},
    {U'\u2191', '-', '^'}, {U'\u2193', '.', 'v'}, {U'\u2192', '+', '>'}, {U'\u2190', ',', '<'},
    {U'\u221F', 0, 'L'},   {U'\u2194', 0, '-'},   {U'\u25B2', '-', '^'}, {U'\u25BC', '.', 'v'},
};

constexpr Glyph kHouse = {U'\u2302', 0, '^'};  // 7Fh

// 80h-FFh: letters, box drawing, blocks, Greek and mathematical signs.
constexpr Glyph kHighGlyphs[128] = {
    // 80h
    {U'\u00C7', 0, 'C'},
    {U'\u00FC', 0, 'u'},
    {U'\u00E9', 0, 'e'},
    {U'\u00E2', 0, 'a'},
    {U'\u00E4', 0, 'a'},
    {U'\u00E0', 0, 'a'},
    {U'\u00E5', 0, 'a'},
    {U'\u00E7', 0, 'c'},
    {U'\u00EA', 0, 'e'},
    {U'\u00EB', 0, 'e'},
    {U'\u00E8', 0, 'e'},
    {U'\u00EF', 0, 'i'},
    {U'\u00EE', 0, 'i'},
    {U'\u00EC', 0, 'i'},
    {U'\u00C4', 0, 'A'},
    {U'\u00C5', 0, 'A'},
    // 90h
    {U'\u00C9', 0, 'E'},
    {U'\u00E6', 0, 'a'},
    {U'\u00C6', 0, 'A'},
    {U'\u00F4', 0, 'o'},
    {U'\u00F6', 0, 'o'},
    {U'\u00F2', 0, 'o'},
    {U'\u00FB', 0, 'u'},
    {U'\u00F9', 0, 'u'},
    {U'\u00FF', 0, 'y'},
    {U'\u00D6', 0, 'O'},
    {U'\u00DC', 0, 'U'},
    {U'\u00A2', 0, 'c'},
    {U'\u00A3', '}', 'L'},
    {U'\u00A5', 0, 'Y'},
    {U'\u20A7', 0, 'P'},
    {U'\u0192', 0, 'f'},
    // A0h
    {U'\u00E1', 0, 'a'},
    {U'\u00ED', 0, 'i'},
    {U'\u00F3', 0, 'o'},
    {U'\u00FA', 0, 'u'},
    {U'\u00F1', 0, 'n'},
    {U'\u00D1', 0, 'N'},
    {U'\u00AA', 0, 'a'},
    {U'\u00BA', 0, 'o'},
    {U'\u00BF', 0, '?'},
    {U'\u2310', 0, '-'},
    {U'\u00AC', 0, '-'},
    {U'\u00BD', 0, '%'},
    {U'\u00BC', 0, '%'},
    {U'\u00A1', 0, '!'},
    {U'\u00AB', 0, '<'},
    {U'\u00BB', 0, '>'},
    // B0h
    {U'\u2591', 'a', '#'},
    {U'\u2592', 'a', '#'},
    {U'\u2593', 'a', '#'},
    {U'\u2502', 'x', '|'},
    {U'\u2524', 'u', '+'},
    {U'\u2561', 'u', '+'},
    {U'\u2562', 'u', '+'},
    {U'\u2556', 'k', '+'},
    {U'\u2555', 'k', '+'},
    {U'\u2563', 'u', '+'},
    {U'\u2551', 'x', '|'},
    {U'\u2557', 'k', '+'},
    {U'\u255D', 'j', '+'},
    {U'\u255C', 'j', '+'},
    {U'\u255B', 'j', '+'},
    {U'\u2510', 'k', '+'},
    // C0h
    {U'\u2514', 'm', '+'},
    {U'\u2534', 'v', '+'},
    {U'\u252C', 'w', '+'},
    {U'\u251C', 't', '+'},
    {U'\u2500', 'q', '-'},
    {U'\u253C', 'n', '+'},
    {U'\u255E', 't', '+'},
    {U'\u255F', 't', '+'},
    {U'\u255A', 'm', '+'},
    {U'\u2554', 'l', '+'},
    {U'\u2569', 'v', '+'},
    {U'\u2566', 'w', '+'},
    {U'\u2560', 't', '+'},
    {U'\u2550', 'q', '='},
    {U'\u256C', 'n', '+'},
    {U'\u2567', 'v', '+'},
    // D0h
    {U'\u2568', 'v', '+'},
    {U'\u2564', 'w', '+'},
    {U'\u2565', 'w', '+'},
    {U'\u2559', 'm', '+'},
    {U'\u2558', 'm', '+'},
    {U'\u2552', 'l', '+'},
    {U'\u2553', 'l', '+'},
    {U'\u256B', 'n', '+'},
    {U'\u256A', 'n', '+'},
    {U'\u2518', 'j', '+'},
    {U'\u250C', 'l', '+'},
    {U'\u2588', '0', '#'},
    {U'\u2584', '0', '#'},
    {U'\u258C', '0', '#'},
    {U'\u2590', '0', '#'},
    {U'\u2580', '0', '#'},
    // E0h
    {U'\u03B1', 0, 'a'},
    {U'\u00DF', 0, 'B'},
    {U'\u0393', 0, 'G'},
    {U'\u03C0', '{', 'p'},
    {U'\u03A3', 0, 'S'},
    {U'\u03C3', 0, 's'},
    {U'\u00B5', 0, 'u'},
    {U'\u03C4', 0, 't'},
    {U'\u03A6', 0, 'F'},
    {U'\u0398', 0, 'O'},
    {U'\u03A9', 0, 'O'},
    {U'\u03B4', 0, 'd'},
    {U'\u221E', 0, '8'},
    {U'\u03C6', 0, 'f'},
    {U'\u03B5', 0, 'e'},
    {U'\u2229', 0, 'n'},
    // F0h
    {U'\u2261', 0, '='},
    {U'\u00B1', 'g', '+'},
    {U'\u2265', 'z', '>'},
    {U'\u2264', 'y', '<'},
    {U'\u2320', 0, '('},
    {U'\u2321', 0, ')'},
    {U'\u00F7', 0, '/'},
    {U'\u2248', 0, '~'},
    {U'\u00B0', 'f', 'o'},
    {U'\u2219', 0, '.'},
    {U'\u00B7', 0, '.'},
    {U'\u221A', 0, 'v'},
    {U'\u207F', 0, 'n'},
    {U'\u00B2', 0, '2'},
    {U'\u25A0', 0, '#'},
    {U'\u00A0', 0, ' '},
};

// The tables cover 00h-1Fh and 80h-FFh; between them 20h-7Eh stand for themselves and 7Fh has its
// own entry. The high table starts at 80h, so C9h reads index 49h: U+2554, line drawing 'l', ASCII
// '+'. The entries must stay in byte order, as nothing but their position ties them to a byte.
Glyph GlyphOf(std::uint8_t ch) {
  if (ch < 0x20) return kControlGlyphs[ch];
  if (ch < 0x7F) return {static_cast<char32_t>(ch), 0, static_cast<char>(ch)};
  if (ch == 0x7F) return kHouse;
  return kHighGlyphs[ch - 0x80];
}

// Characters typed on other keyboards that the PC showed with the same glyph.
constexpr std::pair<char32_t, std::uint8_t> kLookAlikes[] = {
    {U'\u03B2', 0xE1},  // Greek beta: the sharp s
    {U'\u03BC', 0xE6},  // Greek mu: the micro sign
    {U'\u2126', 0xEA},  // ohm sign: Omega
    {U'\u2205', 0xED},  // empty set: phi
    {U'\u2208', 0xEE},  // element of: epsilon
    {U'\u2211', 0xE4},  // n-ary sum: Sigma
};

using ReverseTable = std::array<std::pair<char32_t, std::uint8_t>, 255 + std::size(kLookAlikes)>;

// Sorted by code point. 00h is left out: its blank is the space's.
const ReverseTable& Reverse() {
  // Built and sorted on the first call only, and shared by later ones.
  static const ReverseTable table = [] {
    ReverseTable built{};
    std::size_t n = 0;
    // Fills 255 places and the look-alikes the 6 after them, exactly the array's size; a place
    // left over would be a false entry for U+0000. With 00h included, U+0020 would stand twice
    // and, as pairs with equal code points sort by byte, a space would be found as 00h.
    for (int ch = 1; ch < 256; ++ch)
      built[n++] = {GlyphOf(static_cast<std::uint8_t>(ch)).unicode, static_cast<std::uint8_t>(ch)};
    for (const auto& alike : kLookAlikes) built[n++] = alike;
    std::sort(built.begin(), built.end());
    return built;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return GlyphOf(ch).unicode; }

// Gives back the byte that Cp437ToUnicode started from, except that 00h returns as 20h.
// Look-alikes go one way: U+03BC gives E6h, which turns back into U+00B5. Control code points such
// as U+000A give none, since the bytes below 20h are entered under their glyphs.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  const ReverseTable& table = Reverse();
  auto found = std::lower_bound(table.begin(), table.end(), codePoint,
                                [](const auto& entry, char32_t key) { return entry.first < key; });
  // lower_bound stops at the first entry not below the key, which may be another character: U+00A9
  // lands on U+00AA and so gives none.
  if (found == table.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

// The caller gets both substitutes and chooses: 80h gives 0 and 'C', so only ASCII is left for it,
// while C4h gives 'q' and '-'.
Cp437Fallback FallbackOf(std::uint8_t ch) {
  const Glyph glyph = GlyphOf(ch);
  return {glyph.lineDrawing, glyph.ascii};
}

// Appends one to four bytes and leaves what out already holds. The limits choose the shortest
// form, which UTF-8 demands. c must be a valid code point, not a surrogate, as its range is not
// tested.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // The lead byte takes the top 4 bits and each following byte 6 more: U+2554 becomes E2h 95h
    // 94h. The glyph tables need no longer form than this.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // From U+10000 up, 3 bits and three times 6: U+1F600 becomes F0h 9Fh 98h 80h.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace terminal

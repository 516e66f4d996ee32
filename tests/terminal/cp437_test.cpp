#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace {

TEST(Cp437, AnchorGlyphs) {
  struct Anchor {
    std::uint8_t ch;
    char32_t unicode;
  };
  constexpr Anchor kAnchors[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'},
      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x82, U'\u00E9'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xE7, U'\u03C4'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Anchor& anchor : kAnchors) {
    SCOPED_TRACE(anchor.ch);
    EXPECT_EQ(terminal::Cp437ToUnicode(anchor.ch), anchor.unicode);
  }
}

TEST(Cp437, EveryGlyphIsDistinctAndComesBack) {
  std::set<char32_t> seen;
  for (int ch = 1; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    const char32_t unicode = terminal::Cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(seen.insert(unicode).second);
    EXPECT_EQ(terminal::UnicodeToCp437(unicode), ch);
  }
  EXPECT_EQ(terminal::UnicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign
  EXPECT_EQ(terminal::UnicodeToCp437(U'\u0000'), std::nullopt);
  EXPECT_EQ(terminal::UnicodeToCp437(U'\U0010FFFF'), std::nullopt);
}

TEST(Cp437, EveryGlyphTakesOneColumn) {
  // A glyph of two columns would push the rest of its row one cell to the right.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int ch = 0; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(
        wcwidth(static_cast<wchar_t>(terminal::Cp437ToUnicode(static_cast<std::uint8_t>(ch)))), 1);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, FallbacksArePrintableAndDrawLines) {
  for (int ch = 0; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    const terminal::Cp437Fallback fallback = terminal::FallbackOf(static_cast<std::uint8_t>(ch));
    EXPECT_GE(fallback.ascii, 0x20);
    EXPECT_LE(fallback.ascii, 0x7E);
    if (ch >= 0x20 && ch < 0x7F) {
      EXPECT_EQ(fallback.ascii, ch);
    }
    // Every box-drawing character has a line-drawing stand-in.
    if (ch >= 0xB3 && ch <= 0xDA) {
      EXPECT_NE(fallback.lineDrawing, 0);
    }
  }
  struct Expected {
    std::uint8_t ch;
    char lineDrawing;
    char ascii;
  };
  constexpr Expected kExpected[] = {
      {0xC9, 'l', '+'}, {0xBB, 'k', '+'}, {0xC8, 'm', '+'}, {0xBC, 'j', '+'},
      {0xCD, 'q', '='}, {0xBA, 'x', '|'}, {0xC5, 'n', '+'}, {0xB0, 'a', '#'},
      {0xDB, '0', '#'}, {0x00, 0, ' '},   {0x82, 0, 'e'},   {0x8E, 0, 'A'},
  };
  for (const Expected& row : kExpected) {
    SCOPED_TRACE(row.ch);
    EXPECT_EQ(terminal::FallbackOf(row.ch).lineDrawing, row.lineDrawing);
    EXPECT_EQ(terminal::FallbackOf(row.ch).ascii, row.ascii);
  }
}

}  // namespace

#include "terminal/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameForScreen, ShowsEachCharacterAsCodePage437OrTheStandIn) {
  const struct {
    const char* what;
    std::string bytes;
    // Code page 437 bytes, not UTF-8: the two bytes \xC3\x84 come out as the single byte \x8E.
    std::string shown;
  } rows[] = {
      {"ASCII as it is", "KAVELLA.DMP", "KAVELLA.DMP"},
      {"umlauts", "\xC3\x84\xC3\x96\xC3\x9C.DMP", "\x8E\x99\x9A.DMP"},
      {"accents and sharp s",
       "d\xC3\xA9j\xC3\xA0 Stra\xC3\x9F"
       "e",
       "d\x82j\x85 Stra\xE1"
       "e"},
      {"box drawing", "\xE2\x95\x94", "\xC9"},
      {"the euro, which the code page lacks",
       "\xE2\x82\xAC"
       "5",
       "?5"},
      {"CJK, one stand-in a character", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"an emoji",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      // The PC's glyphs of the control codes are not used for names.
      {"smiley, a control code's glyph", "\xE2\x98\xBA", "?"},
      {"control characters",
       "a\nb\x7F"
       "c\x1B",
       "a?b?c?"},
      {"a byte that is no UTF-8", "bad\xFF.DMP", "bad?.DMP"},
      {"a stray continuation byte", "\x80x", "?x"},
      {"an overlong slash", "\xC0\xAF", "??"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"a character cut off at the end", "a\xE2\x95", "a??"},
      {"a character cut off by ASCII",
       "\xC3"
       "A",
       "?A"},
      {"Latin-1 bytes", "\xC4\xD6\xDC", "???"},
      {"nothing", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(terminal::NameForScreen(row.bytes), row.shown);
  }
}

}  // namespace

/*
 * Checks the text helpers with plain calls and tables, with no screen or clock involved. Positions
 * in a text count from 1, and 0 means not found. Texts are held to 255 characters, and the index
 * and count arguments are 16-bit, so the tables probe both limits as well as zero, negative and
 * oversized values.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextBuilders, GiveTheirTexts) {
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Replicate('\xC4', 0), "");
  EXPECT_EQ(Replicate('\xC4', 255), std::string(255, '\xC4'));
  EXPECT_EQ(HexByte(0), "00");
  EXPECT_EQ(HexByte(171), "AB");
  EXPECT_EQ(HexByte(0x0F), "0F");
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(99), "99");
  EXPECT_EQ(TwoDigitsBlank(5), " 5");
  EXPECT_EQ(TwoDigitsBlank(0), " 0");
  EXPECT_EQ(TwoDigitsBlank(10), "10");
  // Only a to z change. The brace and the backquote are the codes on either side of that range,
  // and bytes above 127 stay as they are.
  EXPECT_EQ(UpperCase("con:az{`\x82\x81"), "CON:AZ{`\x82\x81");
  EXPECT_EQ(Short(std::string(300, 'x')).size(), 255u);
}

// Three dots take the middle, and the left part gets the odd character: width 20 leaves 17, so 9
// before the dots and 8 after. Below width 5 there is no room for a character on each side, and
// the text comes back whole.
TEST(ShortenText, CutsToWidthWithDotsInTheMiddle) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  struct Case {
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {thirty, 4, thirty},
      {thirty, 30, thirty},
      {thirty, 5, "A...3"},
      {thirty, 6, "AB...3"},
      {"C:\\DUMPS\\SUBDIR\\FILE.DMP", 20, "C:\\DUMPS\\...FILE.DMP"},
      {"C:\\DUMPS\\SUBDIR\\FILE.DMP", 21, "C:\\DUMPS\\...\\FILE.DMP"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    const std::string result = ShortenText(c.text, static_cast<std::uint16_t>(c.width));
    EXPECT_EQ(result, c.expected) << c.text << " to " << c.width;
    if (c.text.size() > static_cast<std::size_t>(c.width) && c.width >= 5) {
      EXPECT_EQ(result.size(), static_cast<std::size_t>(c.width)) << c.text << " to " << c.width;
    }
  }
}

// An index below 1 counts as 1 and the count stays whole, so -5 with 2 gives "ab". Index 1 with
// 32767 would overflow if the two were added in 16 bits.
TEST(ClampedText, CopyText) {
  struct Case {
    int index, count;
    std::string expected;
  } cases[] = {
      {0, 3, "abc"}, {-5, 2, "ab"}, {2, 2, "bc"}, {5, 10, "ef"},
      {6, 1, "f"},   {7, 1, ""},    {1, -1, ""},  {1, 32767, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        CopyText("abcdef", static_cast<std::int16_t>(c.index), static_cast<std::int16_t>(c.count)),
        c.expected)
        << "index " << c.index << " count " << c.count;
  }
  EXPECT_EQ(CopyText("abc", 4, 1), "");
}

// Unlike CopyText, the range is not moved up to 1. Index 0 with 3 covers positions 0, 1 and 2, so
// only "ab" goes; -2 with 3 ends at 0 and deletes nothing.
TEST(ClampedText, DeleteText) {
  struct Case {
    int index, count;
    std::string expected;
  } cases[] = {
      {0, 3, "cdef"},   {5, 10, "abcd"},  {-2, 3, "abcdef"}, {2, 2, "adef"},
      {7, 1, "abcdef"}, {3, 0, "abcdef"}, {3, -4, "abcdef"}, {1, 32767, ""},
  };
  for (const Case& c : cases) {
    std::string text = "abcdef";
    DeleteText(text, static_cast<std::int16_t>(c.index), static_cast<std::int16_t>(c.count));
    EXPECT_EQ(text, c.expected) << "index " << c.index << " count " << c.count;
  }
}

TEST(ClampedText, InsertText) {
  struct Case {
    std::string source, text;
    int index;
    std::string expected;
  } cases[] = {
      {"xy", "abc", 9, "abcxy"}, {"xy", "abc", 0, "xyabc"}, {"xy", "abc", -100, "xyabc"},
      {"xy", "abc", 2, "axybc"}, {"xy", "abc", 4, "abcxy"}, {"", "abc", 2, "abc"},
      {"xy", "", 1, "xy"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    InsertText(c.source, text, static_cast<std::int16_t>(c.index));
    EXPECT_EQ(text, c.expected) << c.source << " into " << c.text << " at " << c.index;
  }
}

TEST(ClampedText, InsertTextCutsAt255) {
  std::string full(255, 'a');
  InsertText("xy", full, 256);
  EXPECT_EQ(full, std::string(255, 'a'));
  std::string nearlyFull(254, 'a');
  InsertText("xy", nearlyFull, 1);
  // 254 and 2 make 256, so the last character falls off the end and the inserted text stays.
  EXPECT_EQ(nearlyFull, "xy" + std::string(253, 'a'));
}

TEST(ClampedText, FindText) {
  EXPECT_EQ(FindText("", "abc"), 0);
  EXPECT_EQ(FindText("/S", "x /S/S"), 3);
  EXPECT_EQ(FindText("abcd", "abc"), 0);
  EXPECT_EQ(FindText("z", "abc"), 0);
  EXPECT_EQ(FindText("abc", "abc"), 1);
  EXPECT_EQ(FindText("c", "abc"), 3);
}

}  // namespace

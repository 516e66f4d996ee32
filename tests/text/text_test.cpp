/*
 * Pins the text helpers to literal results, mostly at their limits: empty text, zero counts,
 * widths around a threshold and positions outside the text. Positions count from 1, which leaves 0
 * free as the answer for no match.
 */
#include "text/text.h"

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
  // Only a leading zero turns blank, so zero itself still shows a digit.
  EXPECT_EQ(TwoDigitsBlank(0), " 0");
  EXPECT_EQ(TwoDigitsBlank(10), "10");
  // The characters next to the letters in ASCII and the bytes above 0x7F must stay unchanged.
  EXPECT_EQ(UpperCase("con:az{`\x82\x81"), "CON:AZ{`\x82\x81");
  EXPECT_EQ(Short(std::string(300, 'x')).size(), 255u);
}

// The dots take three of the width, and an odd remainder favours the head: width 6 leaves three
// characters, two in front and one behind.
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
    // Text that fits keeps its own length, and a width below 5 leaves even long text whole, so
    // neither can be held to the width.
    if (c.text.size() > static_cast<std::size_t>(c.width) && c.width >= 5) {
      EXPECT_EQ(result.size(), static_cast<std::size_t>(c.width)) << c.text << " to " << c.width;
    }
  }
}

// An index below 1 counts as 1 without using up the count, so -5 with 2 gives "ab".
TEST(ClampedText, CopyText) {
  struct Case {
    int index, count;
    std::string expected;
  } cases[] = {
      {0, 3, "abc"}, {-5, 2, "ab"}, {2, 2, "bc"}, {5, 10, "ef"},
      {6, 1, "f"},   {7, 1, ""},    {1, -1, ""},  {1, 32767, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyText("abcdef", c.index, c.count), c.expected)
        << "index " << c.index << " count " << c.count;
  }
  EXPECT_EQ(CopyText("abc", 4, 1), "");
}

// The text sought comes first; an empty one is not found, and the first of several matches counts.
TEST(ClampedText, FindText) {
  EXPECT_EQ(FindText("", "abc"), 0);
  EXPECT_EQ(FindText("/S", "x /S/S"), 3);
  EXPECT_EQ(FindText("abcd", "abc"), 0);
  EXPECT_EQ(FindText("z", "abc"), 0);
  EXPECT_EQ(FindText("abc", "abc"), 1);
  EXPECT_EQ(FindText("c", "abc"), 3);
}

}  // namespace

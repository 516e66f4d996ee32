#include "help/help_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int VisibleLength(const char* text) {
  return static_cast<int>(std::strlen(text) - std::count(text, text + std::strlen(text), '~'));
}

// Every line stays inside the page area of the help window (columns 6 to 75, rows 4 to 21),
// lines on one row do not overlap, and the markers pair up.
TEST(HelpPages, EveryLineFitsThePageArea) {
  for (int number = 1; number <= kHelpPageCount; ++number) {
    SCOPED_TRACE("page " + std::to_string(number));
    const HelpPage& page = HelpPageFor(static_cast<HelpContext>(number));
    EXPECT_FALSE(page.lines.empty());
    std::string used[22];
    for (std::string& row : used) row.assign(81, ' ');
    for (const HelpLine& line : page.lines) {
      SCOPED_TRACE(line.text);
      const int last = line.column + VisibleLength(line.text) - 1;
      EXPECT_GE(line.row, 4);
      EXPECT_LE(line.row, 21);
      EXPECT_GE(line.column, 6);
      EXPECT_LE(last, 75);
      const std::size_t markers = std::count(line.text, line.text + std::strlen(line.text), '~');
      EXPECT_EQ(markers % 2, 0u);
      if (line.style != HelpStyle::Marked) {
        EXPECT_EQ(markers, 0u);
      }
      if (line.row > 21 || last > 80) continue;
      for (int column = line.column; column <= last; ++column) {
        EXPECT_EQ(used[line.row][column], ' ') << "overlap at column " << column;
        used[line.row][column] = '#';
      }
    }
  }
}

// The page stack holds three pages, so no chain may be longer than four.
TEST(HelpPages, ChainsEndWithinFourPages) {
  for (int number = 1; number <= kHelpPageCount; ++number) {
    int length = 1;
    for (HelpContext page = HelpPageFor(static_cast<HelpContext>(number)).next;
         page != HelpContext::None; page = HelpPageFor(page).next) {
      ASSERT_LE(static_cast<int>(page), kHelpPageCount);
      ASSERT_LE(++length, 4) << "from page " << number;
    }
  }
}

}  // namespace

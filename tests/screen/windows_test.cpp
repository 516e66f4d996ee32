/*
 * Checks frames, shadows and the stack of windows by comparing text memory with expected regions
 * or with copies taken earlier. DrawFrame and ExplodeFrame take the rectangle of the frame itself,
 * whereas OpenWindow takes the interior and puts the frame one cell outside it. Opening keeps what
 * lies beneath, frame and shadow included, and CloseWindow puts it back, so windows must close in
 * the reverse of the order they were opened in. Sound and the growing frame run on the same
 * virtual clock and terminal as the keyboard.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "host/run_time.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "tests/support/address_limit.h"
#include "tests/support/screen_fixture.h"

namespace {

using WindowsTest = ScreenTest;

// Fills the screen with a pattern of characters and attributes that no window draws.
void FillPattern() {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // The attribute tells the row, 0x14 being row 4, and the letters shift by one from row to
      // row, so cells restored to the wrong place show up.
      PutCell(static_cast<char>('A' + (col + row) % 26), col, row,
              static_cast<std::uint8_t>(0x10 + row));
    }
  }
}

// Set 9 draws the same frame as set 1. Sets 8 and 0 draw blanks, yet the border cells still get
// frameAttr and the inside fillAttr.
TEST_F(WindowsTest, DrawFrameWithEachSet) {
  Legend({{'f', 0x1F}, {'i', 0x30}, {'s', 0x07}});
  struct Case {
    int set;
    std::string top, middle, bottom;
  } cases[] = {
      {1, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {9, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {2, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {6, "\xDA\xC4\xC4\xB7", "\xB3  \xBA", "\xD4\xCD\xCD\xBC"},
      {7, "\xDB\xDF\xDF\xDB", "\xDB  \xDB", "\xDB\xDC\xDC\xDB"},
      {8, "    ", "    ", "    "},
      {0, "    ", "    ", "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    host::Video() = {};
    DrawFrame({2, 2, 5, 4}, {.frameSet = c.set, .frameAttr = 0x1F, .fillAttr = 0x30});
    ExpectRegion(2, 2, {c.top, c.middle, c.bottom}, {"ffff", "fiif", "ffff"});
  }
}

// With a width of two, the corners and sides touch: there is no room for a horizontal edge or any
// fill.
TEST_F(WindowsTest, NarrowFrameHasNoEdgesBetweenItsCorners) {
  DrawFrame({10, 5, 11, 7}, {.frameSet = 1, .frameAttr = 0x1F, .fillAttr = 0x30});
  Legend({{'f', 0x1F}, {'s', 0x07}});
  ExpectRegion(9, 5, {" \xC9\xBB ", " \xBA\xBA ", " \xC8\xBC "}, {"sffs", "sffs", "sffs"});
}

TEST_F(WindowsTest, ShadowKeepsCharactersInLightGrey) {
  FillPattern();
  const std::string row6 = RowText(6), row7 = RowText(7);
  // The shadow lies two columns to the right, 16 and 17 from row 4, and one row below, row 7 from
  // column 12 to 17. It sets the attribute to 0x07 and leaves the characters alone.
  DrawFrame({10, 3, 15, 6}, {.frameSet = 2, .frameAttr = 0x1F, .fillAttr = 0x30, .shadow = true});
  Legend({{'f', 0x1F}, {'i', 0x30}, {'s', 0x07}, {'3', 0x13}, {'7', 0x17}});
  // Columns 10-18, rows 3-7: the frame, two shadow columns from row 4, the shadow row from 12.
  ExpectRegion(10, 3, {}, {"ffffff333", "fiiiifss.", "fiiiifss.", "ffffffss.", "77ssssss7"});
  EXPECT_EQ(RowText(6).substr(16, 2), row6.substr(16, 2));
  EXPECT_EQ(RowText(7), row7);
  EXPECT_EQ(AttrAt(19, 4), 0x14);
  EXPECT_EQ(AttrAt(18, 8), 0x18);
}

TEST_F(WindowsTest, NestedWindowsRestoreTheScreenExactly) {
  FillPattern();
  const host::TextMemory before = host::Video();
  OpenWindow({10, 2, 71, 20}, {.fillAttr = 0x7F, .frameSet = 1, .frameAttr = 0x7F});
  const host::TextMemory afterFirst = host::Video();
  OpenWindow({20, 5, 60, 15}, {.fillAttr = 0x30, .frameSet = 2, .frameAttr = 0x3F});
  // The frame spans columns 1 to 78 and rows 11 to 24, so its shadow reaches column 80 and row 25,
  // the very edge of the screen. It overlaps both windows opened before it.
  OpenWindow({2, 12, 77, 23}, {.fillAttr = 0x4F, .frameSet = 7, .frameAttr = 0x4F});
  EXPECT_EQ(WindowStackSize(), 3u);
  CloseWindow();
  CloseWindow();
  EXPECT_EQ(host::Video().cells, afterFirst.cells);
  CloseWindow();
  EXPECT_EQ(host::Video().cells, before.cells);
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(RectStackSize(), 0u);
  // One close too many finds no window and must change nothing.
  CloseWindow();
  EXPECT_EQ(host::Video().cells, before.cells);
}

TEST_F(WindowsTest, OpenWindowDrawsFrameShadowAndInterior) {
  FillPattern();
  // The interior of columns 3 to 5 and rows 3 to 4 gives a frame from 2, 2 to 6, 5, with its
  // shadow in columns 7 and 8 and in row 6.
  OpenWindow({3, 3, 5, 4}, {.fillAttr = 0x4F, .frameSet = 7, .frameAttr = 0x4E});
  Legend({{'f', 0x4E}, {'i', 0x4F}, {'s', 0x07}});
  ExpectRegion(2, 2, {"\xDB\xDF\xDF\xDF\xDB", "\xDB   \xDB", "\xDB   \xDB", "\xDB\xDC\xDC\xDC\xDB"},
               {"fffff..", "fiiifss", "fiiifss", "fffffss", "..sssss"});
}

// Records, at each tone, whether the window's corner is already on the screen.
class WatchingTerminal : public host::MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  void Tone(unsigned hz) override {
    MemoryTerminal::Tone(hz);
    // Index 80 * 4 + 9 is column 10, row 5, where the window opened at 11, 6 has its top left
    // corner; 0xC9 is that corner in set 1.
    cornerShown.push_back(host::Video().cells[80 * 4 + 9].ch == 0xC9);
  }
  std::vector<bool> cornerShown;
};

TEST_F(WindowsTest, SweepsAreHeardBeforeDrawingAndBeforeRestoring) {
  WatchingTerminal watching(clock);
  watching.SetSpeaker(true);
  host::UseTerminal(watching);
  SoundEffects = true;
  OpenWindow({11, 6, 20, 8}, {.fillAttr = 0x1F, .frameSet = 1, .frameAttr = 0x1F});
  ASSERT_FALSE(watching.cornerShown.empty());
  EXPECT_EQ(watching.cornerShown.front(), false);
  EXPECT_EQ(watching.tones().front(), 500u);
  // The number of tones so far is also the index of the first tone of the closing sweep, in
  // tones() and in cornerShown alike.
  const std::size_t opening = watching.tones().size();
  CloseWindow();
  EXPECT_EQ(watching.tones()[opening], 5000u);
  EXPECT_EQ(watching.cornerShown[opening], true);
  EXPECT_EQ(GetCell(10, 5).ch, ' ');
  host::UseTerminal(terminal);
}

// Thirteen steps of 30 ms make 390 ms. The key at 385 falls within the last step, so keys must be
// dropped right up to the end, not just at the start.
TEST_F(WindowsTest, ExplodingHelpWindowTakes13StepsAndDropsKeys) {
  Type({'a'});
  TypeAt(100, {'b', 'c'});
  TypeAt(385, {'d'});
  OpenWindow({6, 4, 75, 22}, {.fillAttr = 0x3F, .frameSet = 1, .frameAttr = 0x3F, .explode = true});
  EXPECT_EQ(clock.NowMs(), 13u * 30);
  EXPECT_GE(terminal.shows(), 13);
  EXPECT_FALSE(KeyWaiting());
  const host::TextMemory exploded = host::Video();
  CloseWindow();
  // The finished window must equal a frame drawn in one go, one cell outside the interior of 6, 4
  // to 75, 22.
  DrawFrame({5, 3, 76, 23}, {.frameSet = 1, .frameAttr = 0x3F, .fillAttr = 0x3F, .shadow = true});
  EXPECT_EQ(exploded.cells, host::Video().cells);
}

TEST_F(WindowsTest, ExplodeFrameEndsAtTheWholeScreen) {
  ExplodeFrame({1, 1, 80, 25}, {.frameSet = 1, .frameAttr = 0x1F, .fillAttr = 0x1F});
  const host::TextMemory exploded = host::Video();
  host::Video() = {};
  DrawFrame({1, 1, 80, 25}, {.frameSet = 1, .frameAttr = 0x1F, .fillAttr = 0x1F});
  EXPECT_EQ(exploded.cells, host::Video().cells);
}

// The frame is a single column wide, so both top corners fall on one cell and the left one, 0xC9,
// is what remains. The growth must also come to an end, here within a second.
TEST_F(WindowsTest, ExplodeFrameNarrowerThanItsCentreStillEnds) {
  ExplodeFrame({10, 10, 10, 12}, {.frameSet = 1, .frameAttr = 0x1F, .fillAttr = 0x1F});
  EXPECT_LT(clock.NowMs(), 1000u);
  EXPECT_EQ(GetCell(10, 10).ch, 0xC9);
}

// The rectangle has 65535 * 65535 cells, over four thousand million, more than the limited address
// space can hold. The limit and the handlers last as long as the process, so this runs in a child,
// which leaves with 99 if the save returns.
TEST_F(WindowsTest, ExhaustedMemoryStopsWithError230) {
  if (!kAddressLimitWorks) GTEST_SKIP() << "address-space limit unusable under the sanitizer";
  EXPECT_EXIT(
      {
        host::InstallFaultHandlers();
        LimitAddressSpace();
        SaveRect({1, 1, 65535, 65535});
        std::_Exit(99);
      },
      testing::ExitedWithCode(230), "");
}

}  // namespace

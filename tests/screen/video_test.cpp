/*
 * Checks drawing into the 80 by 25 text memory, the stacks that save and restore parts of it, the
 * cursor, taking over and handing back the user's screen, and the choice of colours. Drawing calls
 * take columns and rows counted from 1 and change host::Video(), which the tests read back through
 * RowText, AttrAt, GetCell and ExpectRegion. For ExpectRegion, Legend first sets which letter
 * stands for which attribute. Cell runs and rectangles are saved on separate stacks, and the last
 * one saved is the first restored.
 */
#include "screen/video.h"

#include <gtest/gtest.h>

#include <string>

#include "host/command_line.h"
#include "host/seams.h"
#include "screen/colour_scheme.h"
#include "tests/support/screen_fixture.h"

namespace {

using VideoTest = ScreenTest;

TEST_F(VideoTest, WriteAtRunsOnIntoTheNextRow) {
  WriteAt("", 1, 1, 0x1F);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  // Columns 75 to 80 take six characters, so "6789" goes on at column 1 of row 4, and column 5
  // there keeps its old attribute.
  WriteAt("0123456789", 75, 3, 0x1F);
  EXPECT_EQ(RowText(3).substr(74), "012345");
  EXPECT_EQ(RowText(4).substr(0, 5), "6789 ");
  EXPECT_EQ(AttrAt(4, 4), 0x1F);
  EXPECT_EQ(AttrAt(5, 4), 0x07);
}

TEST_F(VideoTest, WritesPastTheLastCellAreDropped) {
  WriteAt("abcdef", 78, 25, 0x70);
  EXPECT_EQ(RowText(25).substr(77), "abc");
  EXPECT_EQ(RowText(1).substr(0, 3), "   ");
  // Only one cell is left from here, so the other 65534 must be dropped; a count that wrapped
  // round would recolour the top left cell.
  FillAttr(80, 25, 65535, 0x4F);
  EXPECT_EQ(AttrAt(80, 25), 0x4F);
  EXPECT_EQ(AttrAt(1, 1), 0x07);
  // Positions past the end and before the start are both ignored, and reading outside the screen
  // gives a default cell.
  PutCell('x', 1, 26, 0x70);
  PutCell('x', 0, 0, 0x70);
  EXPECT_EQ(GetCell(81, 25), host::Cell{});
  EXPECT_EQ(GetCell(1, 26), host::Cell{});
  // A stray write could land anywhere, so the whole screen is searched.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row).find('x'), std::string::npos);
}

// Text starts in the normal attribute; each ~ switches to the other one and takes up no cell. In
// "~~x" the two switches cancel out, so x is normal, and the unpaired marker in "Save~" changes
// nothing visible.
TEST_F(VideoTest, WriteHotSwitchesAtEachMarker) {
  struct Case {
    std::string text;
    std::string chars;
    std::string attrs;  // n normal, h hot
  } cases[] = {
      {"~ F1 ~Help ", " F1 Help ", "hhhhnnnnn"},
      {"~F10~ OK", "F10 OK", "hhhnnn"},
      {"Save~", "Save", "nnnn"},
      {"a~b~c~d", "abcd", "nhnh"},
      {"~~x", "x", "n"},
  };
  Legend({{'n', 0x1E}, {'h', 0x1F}, {'s', 0x07}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host::Video() = {};
    WriteHot(c.text, 1, 25, {.normal = 0x1E, .hot = 0x1F});
    // The region is one cell longer than the text, and that cell must still be blank in 0x07,
    // which shows that the markers were not counted as cells.
    ExpectRegion(1, 25, {c.chars + " "}, {c.attrs + "s"});
  }
  host::Video() = {};
  WriteHot("~A~B", 1, 1, {.normal = 0x70, .hot = 0x70});
  EXPECT_EQ(RowText(1).substr(0, 3), "AB ");
}

TEST_F(VideoTest, FillAttrKeepsCharactersAndCountZeroDoesNothing) {
  WriteAt("abc", 10, 2, 0x1F);
  FillAttr(10, 2, 0, 0x70);
  EXPECT_EQ(AttrAt(10, 2), 0x1F);
  // Five cells from column 11 reach column 15, so 'a' at column 10 keeps 0x1F and column 16 keeps
  // 0x07.
  FillAttr(11, 2, 5, 0x70);
  Legend({{'a', 0x1F}, {'r', 0x70}, {'s', 0x07}});
  ExpectRegion(9, 2, {" abc    "}, {"sarrrrrs"});
}

TEST_F(VideoTest, FillScreenAndClearBlock) {
  FillScreen('\xB0', 0x71);
  EXPECT_EQ(RowText(25), std::string(80, '\xB0'));
  // The block is cut off at the screen's edge, which leaves columns 79 to 80 of rows 24 to 25.
  ClearBlock({79, 24, 85, 30}, 0x1F);
  ClearBlock({10, 5, 9, 8}, 0x4F);
  // Both corners belong to the block: three columns by two rows are cleared.
  ClearBlock({2, 2, 4, 3}, 0x4F);
  Legend({{'d', 0x71}, {'c', 0x4F}, {'w', 0x1F}});
  ExpectRegion(1, 1, {"\xB0\xB0\xB0\xB0\xB0", "\xB0   \xB0", "\xB0   \xB0", "\xB0\xB0\xB0\xB0\xB0"},
               {"ddddd", "dcccd", "dcccd", "ddddd"});
  ExpectRegion(78, 23, {"\xB0\xB0\xB0", "\xB0  ", "\xB0  "}, {"ddd", "dww", "dww"});
}

TEST_F(VideoTest, RestoreOnEmptyStacksDoesNothing) {
  WriteAt("keep", 1, 1, 0x1F);
  RestoreCells(1, 1);
  RestoreRect(1, 1);
  EXPECT_EQ(RowText(1).substr(0, 4), "keep");
}

TEST_F(VideoTest, SaveCellsRestoresWhereAsked) {
  WriteAt("status line", 1, 25, 0x1E);
  SaveCells(1, 25, 80);
  WriteAt("overwritten", 1, 25, 0x70);
  RestoreCells(1, 25);
  EXPECT_EQ(RowText(25).substr(0, 11), "status line");
  EXPECT_EQ(AttrAt(1, 25), 0x1E);
  EXPECT_EQ(CellStackSize(), 0u);
  // A run saved across the end of the screen keeps what lay on it.
  SaveCells(70, 25, 100);
  // Only 11 of the 100 cells, columns 70 to 80, lay on the screen. They were blank, so 11 blanks
  // come back at the new place.
  RestoreCells(1, 1);
  EXPECT_EQ(RowText(1).substr(0, 11), std::string(11, ' '));
}

// A rectangle whose right is less than its left, or bottom less than its top, puts nothing on the
// stack. A caller must not pair a restore with such a save, as it would take an older entry.
TEST_F(VideoTest, SaveRectWithAnEmptyRectangleAddsNoEntry) {
  WriteAt("AB", 3, 3, 0x1F);
  WriteAt("CD", 3, 4, 0x1F);
  SaveRect({3, 3, 4, 4});
  SaveRect({10, 5, 9, 8});
  SaveRect({10, 8, 12, 5});
  EXPECT_EQ(RectStackSize(), 1u);
  RestoreRect(20, 10);
  EXPECT_EQ(RectStackSize(), 0u);
  EXPECT_EQ(RowText(10).substr(19, 2), "AB");
}

// The size comes from the saved entry and only the corner from the call, so the copy appears at
// 40, 20 and the place it was saved from keeps "xyz".
TEST_F(VideoTest, RestoreRectAtAnotherCorner) {
  WriteAt("abc", 5, 2, 0x1F);
  WriteAt("def", 5, 3, 0x4E);
  SaveRect({5, 2, 7, 3});
  WriteAt("xyz", 5, 2, 0x70);
  RestoreRect(40, 20);
  Legend({{'w', 0x1F}, {'y', 0x4E}, {'s', 0x07}});
  ExpectRegion(39, 19, {"     ", " abc ", " def ", "     "}, {"sssss", "swwws", "syyys", "sssss"});
  EXPECT_EQ(RowText(2).substr(4, 3), "xyz");
}

TEST_F(VideoTest, SavesNestLastInFirstOut) {
  WriteAt("1", 1, 1, 0x07);
  SaveRect({1, 1, 1, 1});
  WriteAt("2", 1, 1, 0x07);
  SaveRect({1, 1, 1, 1});
  WriteAt("3", 1, 1, 0x07);
  RestoreRect(1, 1);
  EXPECT_EQ(RowText(1)[0], '2');
  RestoreRect(1, 1);
  EXPECT_EQ(RowText(1)[0], '1');
}

TEST_F(VideoTest, CursorShapesAndParking) {
  BlockCursor();
  EXPECT_EQ(host::Video().cursorShape, host::CursorShape::Block);
  UnderlineCursor();
  EXPECT_EQ(host::Video().cursorShape, host::CursorShape::Underline);
  HideCursor();
  EXPECT_EQ(host::Video().cursorShape, host::CursorShape::Hidden);
  // Text memory counts from 0, so column 80, row 25 is stored as 79 and 24. Parking stores 255 in
  // both, a position off the screen.
  PlaceCursor(80, 25);
  EXPECT_EQ(host::Video().cursorColumn, 79);
  EXPECT_EQ(host::Video().cursorRow, 24);
  ParkCursor();
  EXPECT_EQ(host::Video().cursorColumn, 255);
  EXPECT_EQ(host::Video().cursorRow, 255);
}

// ScreenInit keeps the user's cells and cursor position; ScreenDone puts them back with an
// underline cursor and takes the saved cells off the stack.
TEST_F(VideoTest, ScreenInitAndDoneGiveTheUserScreenBack) {
  WriteAt("user screen", 1, 1, 0x07);
  PlaceCursor(3, 4);
  const host::TextMemory before = host::Video();
  ASSERT_TRUE(ScreenInit());
  EXPECT_TRUE(terminal.entered());
  EXPECT_EQ(host::Video().cursorRow, 255);
  FillScreen('\xB0', 0x71);
  BlockCursor();
  ScreenDone();
  EXPECT_FALSE(terminal.entered());
  EXPECT_EQ(host::Video().cells, before.cells);
  EXPECT_EQ(host::Video().cursorColumn, 2);
  EXPECT_EQ(host::Video().cursorRow, 3);
  EXPECT_EQ(host::Video().cursorShape, host::CursorShape::Underline);
  EXPECT_EQ(CellStackSize(), 0u);
  // A second hand-back finds nothing taken over.
  FillScreen('x', 0x07);
  ScreenDone();
  EXPECT_EQ(RowText(1), std::string(80, 'x'));
}

// A failed start saves nothing, so the later ScreenDone has nothing to restore and must leave the
// x's alone.
TEST_F(VideoTest, ScreenInitWithoutATerminalTakesNothingOver) {
  terminal.SetEnterFails(true);
  EXPECT_FALSE(ScreenInit());
  EXPECT_EQ(CellStackSize(), 0u);
  FillScreen('x', 0x07);
  ScreenDone();
  EXPECT_EQ(RowText(1), std::string(80, 'x'));
}

// The monochrome scheme is chosen when the terminal lacks colours or the command tail holds /b in
// either case, even inside a word as in "x/s/Bz". "/" and "B" as separate arguments do not match.
TEST_F(VideoTest, ChooseColourScheme) {
  struct Case {
    bool colours;
    std::vector<std::string> arguments;
    bool monochrome;
  } cases[] = {
      {true, {}, false},        {false, {}, true},           {true, {"/b"}, true},
      {true, {"x/s/Bz"}, true}, {true, {"/S", "/C"}, false}, {true, {"/", "B"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"kavella"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings held by words, so that list must be complete before they
    // are taken and must not grow afterwards.
    for (std::string& word : words) argv.push_back(word.data());
    host::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    terminal.SetColours(c.colours);
    ChooseColourScheme();
    // IsMonoScreen tells only what the terminal can do; /b changes the scheme but not this answer.
    EXPECT_EQ(IsMonoScreen(), !c.colours);
    EXPECT_EQ(Scheme, c.monochrome ? kMonochromeScheme : kColourScheme)
        << "colours " << c.colours << " tail '" << host::CommandTail() << "'";
  }
  host::SetCommandLine(0, nullptr);
}

// The scheme is read as 40 plain bytes, one attribute for each role, so the index in a failure
// message is the role's offset. The three values are grey on black, bright white on black and
// black on grey.
TEST(ColourSchemeTables, MonochromeUsesOnlyThreeAttributes) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&kMonochromeScheme);
  static_assert(sizeof(ColourScheme) == 40);
  for (std::size_t i = 0; i < sizeof(ColourScheme); ++i) {
    EXPECT_TRUE(bytes[i] == 0x07 || bytes[i] == 0x0F || bytes[i] == 0x70) << "role " << i;
  }
}

}  // namespace

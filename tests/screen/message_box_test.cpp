/*
 * Scripts keys against a virtual clock, opens the modal boxes and then looks at two pictures.
 * Video memory shows that a box is gone and the cells under it are back, while the terminal's last
 * shown frame still holds the box itself. Keys have to be queued before the call, because a box
 * returns only once it is answered or times out.
 */
#include "screen/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "host/seams.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

class MessageBoxTest : public ScreenTest {
 protected:
  host::Cell ShownCell(int col, int row) const {
    // Columns and rows count from 1 but cells from 0, so column 22 of row 9 is cell 661.
    return terminal.shown().cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
  }

  // Where the box's lines and edges stand on the shown screen.
  struct Found {
    int frameLeft = 0, frameRight = 0, shadowRight = 0, textCol = 0, promptCol = 0;
  };
  // Reads the top edge from row 9, the text from row 11, the prompt from row 14 and the shadow
  // from row 16. The shadow ends at the rightmost 0x07 cell, which holds only over a background
  // with another attribute, so call FillBackground first.
  Found FindBox(const std::string& text, const std::string& prompt) const {
    Found found;
    auto row = [this](int r) {
      std::string line;
      for (int col = 1; col <= 80; ++col) line += static_cast<char>(ShownCell(col, r).ch);
      return line;
    };
    const std::string top = row(9);
    found.frameLeft = static_cast<int>(top.find('\xDB')) + 1;
    found.frameRight = static_cast<int>(top.rfind('\xDB')) + 1;
    for (int col = 80; col >= 1; --col) {
      if (ShownCell(col, 16).attr == 0x07) {
        found.shadowRight = col;
        break;
      }
    }
    // An empty text would be found at position 0 and give column 1, so it gets 0 instead.
    found.textCol = text.empty() ? 0 : static_cast<int>(row(11).find(text)) + 1;
    found.promptCol = static_cast<int>(row(14).find(prompt)) + 1;
    return found;
  }

  void FillBackground() {
    for (std::uint16_t row = 1; row <= 25; ++row) WriteAt(std::string(80, '\xB0'), 1, row, 0x71);
  }
};

TEST_F(MessageBoxTest, TwentyCharacterTextLayout) {
  FillBackground();
  const host::TextMemory before = host::Video();
  // This key is already waiting when the box opens and must not close it: the clock ends at 10,
  // when the space arrives.
  Type({'x'});
  TypeAt(10, {' '});
  MessageBox("Configuration saved.");
  EXPECT_EQ(clock.NowMs(), 10u);
  EXPECT_EQ(host::Video().cells, before.cells);
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_FALSE(KeyWaiting());

  // The box has left Video by now, so the frame last shown is copied there for the region check.
  host::Video() = terminal.shown();
  Legend({{'w', 0x4F}, {'t', 0x4E}, {'s', 0x07}, {'d', 0x71}});
  const std::string inside(35, ' ');
  const std::string rule(35, '\xC4');
  // Columns 21-61, rows 8-17: the frame at 22 and 58 on rows 9 and 15, the shadow to 60 and 16.
  ExpectRegion(
      21, 8,
      {std::string(41, '\xB0'), "\xB0\xDB" + std::string(35, '\xDF') + "\xDB\xB0\xB0\xB0",
       "\xB0\xDB" + inside + "\xDB\xB0\xB0\xB0",
       "\xB0\xDB       Configuration saved.        \xDB\xB0\xB0\xB0",
       "\xB0\xDB" + inside + "\xDB\xB0\xB0\xB0", "\xB0\xDB" + rule + "\xDB\xB0\xB0\xB0",
       "\xB0\xDB     Press any key to continue     \xDB\xB0\xB0\xB0",
       "\xB0\xDB" + std::string(35, '\xDC') + "\xDB\xB0\xB0\xB0", std::string(41, '\xB0'),
       std::string(41, '\xB0')},
      {"ddddddddddddddddddddddddddddddddddddddddd", "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwddd",
       "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssd", "dwwwwwwwwttttttttttttttttttttwwwwwwwwwssd",
       "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssd", "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssd",
       "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssd", "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssd",
       "dddsssssssssssssssssssssssssssssssssssssd", "ddddddddddddddddddddddddddddddddddddddddd"});
  EXPECT_EQ(host::Video().cursorRow, 255);
}

TEST_F(MessageBoxTest, WidthFollowsTheText) {
  // Up to 26 characters the frame stays at 22 and 58; the 27th moves each side out by one. With 66
  // characters there are 4 blanks before the text and 5 after it, and the shadow ends on column
  // 80, the last one.
  struct Case {
    std::string text;
    int frameLeft, frameRight, shadowRight, textCol;
  } cases[] = {
      {"", 22, 58, 60, 0},
      {std::string(26, 'a'), 22, 58, 60, 27},
      {std::string(27, 'a'), 21, 59, 61, 27},
      {std::string(66, 'a'), 2, 78, 80, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    FillBackground();
    TypeAt(1, {kKeyEnter});
    MessageBox(c.text);
    const Found found = FindBox(c.text, "Press any key to continue");
    EXPECT_EQ(found.frameLeft, c.frameLeft);
    EXPECT_EQ(found.frameRight, c.frameRight);
    EXPECT_EQ(found.shadowRight, c.shadowRight);
    EXPECT_EQ(found.textCol, c.textCol);
  }
}

TEST_F(MessageBoxTest, ClosesItselfAfter30Seconds) {
  // Row 11 is where the box puts its text, so this word is covered and has to come back.
  WriteAt("under", 30, 11, 0x1F);
  const host::TextMemory before = host::Video();
  MessageBox("Time-out");
  EXPECT_EQ(clock.NowMs(), 30000u);
  EXPECT_EQ(host::Video().cells, before.cells);
}

TEST_F(MessageBoxTest, AskYesNoWaitsForYOrN) {
  struct Case {
    std::vector<host::Keystroke> keys;
    bool answer;
    std::uint64_t endsAt;
  } cases[] = {
      {{'y'}, true, 10},
      {{'Y'}, true, 10},
      {{'n'}, false, 10},
      {{'N'}, false, 10},
      {{kKeyEsc, kKeyEnter, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, 'x', 'y'}, true, 80},
  };
  for (const Case& c : cases) {
    const std::uint64_t start = clock.NowMs();
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // Times count from this call, not from clock zero: each case starts later than the one
      // before, yet a first key still lands 10 ms after the start.
      terminal.TypeAt(10 * (i + 1), {c.keys[i]});
    }
    EXPECT_EQ(AskYesNo("Save setup"), c.answer) << c.keys.size() << " keys";
    EXPECT_EQ(clock.NowMs() - start, c.endsAt);
    EXPECT_EQ(WindowStackSize(), 0u);
  }
}

TEST_F(MessageBoxTest, AskYesNoAlwaysAddsTheQuestionMark) {
  TypeAt(1, {'n'});
  AskYesNo("Overwrite it?");
  host::Video() = terminal.shown();
  // "Overwrite it??" is 14 characters: the 40-wide box from column 20.
  EXPECT_EQ(RowText(11).substr(19, 41), "             Overwrite it??              ");
  EXPECT_EQ(RowText(14).substr(19, 41), "     Press <Y> for Yes or <N> for No     ");
  // The text follows 13 blanks that begin at column 20, so it starts at 33 and column 32 still has
  // the window's attribute.
  EXPECT_EQ(AttrAt(33, 11), Scheme.MessageText);
  EXPECT_EQ(AttrAt(32, 11), Scheme.MessageWindow);
  EXPECT_EQ(GetCell(19, 9).ch, 0xDB);
  EXPECT_EQ(GetCell(61, 9).ch, 0xDB);
}

}  // namespace

/*
 * Drives the help viewer with scripted keys and compares the screens it leaves behind. The
 * KeyScript is set up first, ShowHelp runs until the script's Esc ends it, and only then are the
 * pages checked through Before(step), the screen as it stood when that step's keys were due. The
 * fixture fills the screen with a pattern beforehand, so the tests can also see whether help puts
 * back what it covered.
 */
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "help/hints.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

// A line of each page that tells it from the others, as the screen shows it; pages 4-6, 8-10
// and 12-14 look alike and are told apart by where their chains lead.
struct Signature {
  int row;
  int column;
  std::string text;
};

const std::map<int, Signature>& Signatures() {
  static const std::map<int, Signature> signatures = {
      {1, {.row = 6, .column = 25, .text = "Welcome to the Kavella system."}},
      {2, {.row = 5, .column = 34, .text = "\xFE Warning \xFE"}},
      {3, {.row = 14, .column = 12, .text = "Esc               quit the program"}},
      {4,
       {.row = 6, .column = 12, .text = "The Dump file path tells the Kavella system where the"}},
      {5,
       {.row = 6, .column = 12, .text = "The Dump file path tells the Kavella system where the"}},
      {6,
       {.row = 6, .column = 12, .text = "The Dump file path tells the Kavella system where the"}},
      {7,
       {.row = 6,
        .column = 10,
        .text = "The Serial port specifies which COM port on the computer,"}},
      {8, {.row = 16, .column = 9, .text = "Ctrl T     delete to end of line"}},
      {9, {.row = 16, .column = 9, .text = "Ctrl T     delete to end of line"}},
      {10, {.row = 16, .column = 9, .text = "Ctrl T     delete to end of line"}},
      {11,
       {.row = 6,
        .column = 10,
        .text = "Radio buttons are used to select options of which only one"}},
      {12,
       {.row = 5, .column = 14, .text = "The dialog box is used to provide information to the"}},
      {13,
       {.row = 5, .column = 14, .text = "The dialog box is used to provide information to the"}},
      {14,
       {.row = 5, .column = 14, .text = "The dialog box is used to provide information to the"}},
      {15, {.row = 16, .column = 15, .text = "Important"}},
      {16, {.row = 5, .column = 12, .text = "Download from the cash register"}},
      {17, {.row = 5, .column = 10, .text = "Kavella setup"}},
      {18, {.row = 6, .column = 17, .text = "\x18             move pick cursor up"}},
      {19, {.row = 15, .column = 12, .text = "996 . (X) TL"}},
      {20, {.row = 15, .column = 12, .text = "998 . (X) TL"}},
  };
  return signatures;
}

// The key line, row 22 from column 6 to 75, with the entries that apply.
std::string KeyLine(bool next, bool previous) {
  std::string line = "    ";
  if (next) line += "PgDn Next    ";
  if (previous) line += "PgUp Previous";
  // Padding to 53 puts the Esc entry at column 6 + 53 = 59 whichever entries come before it, and
  // its 17 characters make up the 70 columns. Without Next, Previous moves left to column 10.
  line.resize(53, ' ');
  return line + "Esc Exit help    ";
}

class HelpViewerTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Every cell different, so that a cell put back wrong shows.
    for (int i = 0; i < host::kCells; ++i) {
      // The character repeats after 26 cells and the attribute after 251, but the pair only after
      // 26 * 251 = 6526, more than the 2000 cells of an 80 by 25 screen.
      host::Video().cells[i] = {static_cast<std::uint8_t>('A' + i % 26),
                                static_cast<std::uint8_t>(i % 251)};
    }
  }

  void ExpectPage(const host::TextMemory& screen, int page, bool next, bool previous) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Signature& signature = Signatures().at(page);
    EXPECT_EQ(
        TextOf(screen, signature.column, signature.row, static_cast<int>(signature.text.size())),
        signature.text);
    EXPECT_EQ(TextOf(screen, 6, 22, 70), KeyLine(next, previous));
  }
};

// PgDn to the end of each chain and once more, then PgUp back to its start and once more:
// the extra keys change nothing.
TEST_F(HelpViewerTest, ChainsRunForwardsAndBack) {
  const std::vector<std::vector<int>> chains = {
      {1, 2, 3},
      {3},
      {4, 8, 12, 15},
      {5, 9, 13, 16},
      {6, 10, 14, 17},
      {7, 11, 14, 17},
      {8, 12, 15},
      {10, 14, 17},
      {18, 13, 16},
      {19},
      {20},
  };
  for (const std::vector<int>& chain : chains) {
    SCOPED_TRACE("from page " + std::to_string(chain.front()));
    const host::TextMemory before = host::Video();
    const int length = static_cast<int>(chain.size());
    // For a chain of three pages the steps are PgDn three times, PgUp three times and Esc, and the
    // values of at before them are 0, 1, 2, 2, 1, 0, 0. A chain of one page gets one of each and
    // stays at 0.
    std::vector<std::vector<host::Keystroke>> steps(length, {kKeyPgDn});
    steps.insert(steps.end(), length, {kKeyPgUp});
    steps.push_back({kKeyEsc});
    KeyScript script(clock, terminal, steps);
    ShowHelp(static_cast<HelpContext>(chain.front()));

    int at = 0;
    for (std::size_t step = 0; step < script.Steps(); ++step) {
      // The screen is checked before the step's key moves at, since Before(step) shows the page
      // that key was pressed on.
      ExpectPage(script.Before(step), chain[at], at + 1 < length, at > 0);
      if (steps[step][0] == kKeyPgDn) at = std::min(at + 1, length - 1);
      if (steps[step][0] == kKeyPgUp) at = std::max(at - 1, 0);
    }
    EXPECT_TRUE(host::Video().cells == before.cells);
    EXPECT_EQ(WindowStackSize(), 0u);
    EXPECT_EQ(CellStackSize(), 0u);
  }
}

TEST_F(HelpViewerTest, EachPageIsDrawnOnABlankArea) {
  KeyScript script(clock, terminal, {{kKeyPgDn}, {kKeyPgDn}, {kKeyEsc}});
  ShowHelp(HelpContext::Welcome);
  // Page 2 has its last line on row 20; page 3 none below row 19.
  EXPECT_EQ(TextOf(script.Before(1), 18, 20, 5), "/C  e");
  EXPECT_EQ(TextOf(script.Before(2), 6, 20, 70), std::string(70, ' '));
  EXPECT_EQ(TextOf(script.Before(2), 6, 21, 70), std::string(70, ' '));
}

TEST_F(HelpViewerTest, KeysThatDoNotApplyRedrawTheSamePage) {
  KeyScript script(clock, terminal,
                   {{kKeyPgUp}, {kKeyPgDn}, {'x'}, {kKeyEnter}, {kKeyF1}, {kKeyEsc}});
  ShowHelp(HelpContext::StartUpload);
  // Page 19 is a chain of its own, so PgUp and PgDn have nowhere to go either. Step 0 is the page
  // as first drawn, and steps 1 to 5 show it after one more ignored key each.
  for (std::size_t step = 0; step < script.Steps(); ++step) {
    SCOPED_TRACE(step);
    ExpectPage(script.Before(step), 19, false, false);
  }
}

TEST_F(HelpViewerTest, EscInTheMiddleOfAChainLeavesNothingForTheNextTime) {
  {
    // Leaves help on the third page of the chain 4, 8, 12, with two pages still to go back to. The
    // block ends this script before the next one is set up.
    KeyScript script(clock, terminal, {{kKeyPgDn}, {kKeyPgDn}, {kKeyEsc}});
    ShowHelp(HelpContext::UploadDumpFilePath);
    ExpectPage(script.Before(2), 12, true, true);
  }
  // If those two pages were still remembered, the key line would offer Previous at once and PgUp
  // would lead away from page 4.
  KeyScript script(clock, terminal, {{kKeyPgUp}, {kKeyEsc}});
  ShowHelp(HelpContext::UploadDumpFilePath);
  ExpectPage(script.Before(0), 4, true, false);
  ExpectPage(script.Before(1), 4, true, false);
}

TEST_F(HelpViewerTest, TheWindowAndTheShadedStatusLine) {
  // The hint goes up before the snapshot, so the comparison at the end covers the status line too:
  // help shades row 25 while open and has to bring the hint back.
  ShowHint("Today's date");
  const host::TextMemory before = host::Video();
  KeyScript script(clock, terminal, {{kKeyEsc}});
  ShowHelp(HelpContext::Welcome);
  const host::TextMemory& open = script.Before(0);
  EXPECT_EQ(TextOf(open, 1, 25, 80), std::string(80, '\xB0'));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrOf(open, column, 25), Scheme.Desktop);
  // The frame runs from column 5 to 76 and from row 3 to 23, one cell outside the page area and
  // the key line.
  EXPECT_EQ(TextOf(open, 5, 3, 10), "\xC9\xCD\xCD Help \xCD");
  EXPECT_EQ(TextOf(open, 5, 23, 2), "\xC8\xCD");
  EXPECT_EQ(TextOf(open, 76, 23, 1), "\xBC");
  EXPECT_EQ(AttrOf(open, 5, 3), Scheme.HelpHighlight);
  EXPECT_EQ(AttrOf(open, 10, 22), Scheme.HelpKeysHotKey);  // PgDn
  EXPECT_EQ(AttrOf(open, 14, 22), Scheme.HelpKeysText);
  EXPECT_EQ(AttrOf(open, 59, 22), Scheme.HelpKeysHotKey);  // Esc
  EXPECT_EQ(AttrOf(open, 25, 6), Scheme.HelpHeading);
  EXPECT_TRUE(host::Video().cells == before.cells);
  EXPECT_EQ(TextOf(host::Video(), 11, 25, 14), "Today's date. ");
}

// The hint has 70 columns and its period must fit in them: 69 characters leave just enough room,
// and 75 are cut to 69 first. The screen is not reset between cases, so the empty hint also has to
// wipe out the one before it.
TEST_F(HelpViewerTest, HintsEndWithAPeriodAndFillTheStatusLine) {
  struct Case {
    std::string text;
    std::string shown;  // from column 11 to 80
  } cases[] = {
      {"Today's date", "Today's date." + std::string(57, ' ')},
      {"", "." + std::string(69, ' ')},
      {std::string(69, 'h'), std::string(69, 'h') + "."},
      {std::string(75, 'h'), std::string(69, 'h') + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowHint(c.text);
    EXPECT_EQ(RowText(25).substr(10), c.shown);
    // The string counts from 0, so index 9 is column 10. Its cell is number 24 * 80 + 9 = 1929,
    // and 1929 % 26 = 5 gives the 'F' that SetUp put there.
    EXPECT_EQ(RowText(25)[9], 'A' + (24 * 80 + 9) % 26);  // column 10 is left alone
    for (int column = 11; column <= 80; ++column) EXPECT_EQ(AttrAt(column, 25), Scheme.HintText);
  }
}

}  // namespace

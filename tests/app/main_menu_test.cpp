/*
 * Plays timed keys against the banner and the main menu on a simulated clock and compares the
 * screen's characters and attributes with the expected ones. A test that sends keys to the menu
 * first builds the main screen, then hands the keys to a KeyScript and calls MainLoop, which
 * returns once the script has chosen Yes in the quit menu. The checks come after that, on the
 * screens the script kept: Before(n) is the screen as it stood before key n, counted from 0.
 * Columns and rows count from 1.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls_state.h"
#include "controls/menu.h"
#include "screen/colour_scheme.h"
#include "screen/keyboard.h"
#include "screen/windows.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

struct BarItem {
  int column;
  std::string text;
  std::string description;  // from column 10 of row 25
};

// In bar order, since item numbers 1 to 4 pick the entry at number - 1. The texts include a blank
// on each side, so the hot letter stands one column after `column`: Upload starts at 6 and its U
// is at 7.
const BarItem kBar[] = {
    {6, " Upload ", " Transfer data from the cash register to the computer."},
    {27, " Download ", " Transfer data from the computer to the cash register."},
    {50, " Setup ", " Configure the operation of the Kavella system."},
    {70, " Quit ", " Exit the Kavella system and return to DOS."},
};

// Also cuts a text longer than width. With 71 it fills row 25 from column 10 to column 80.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class MainMenuTest : public ScreenTest {
 protected:
  // The banner, ended by a key after its first 2.5 seconds, and the main menu.
  void BuildMainScreen() {
    // Queued before ShowBanner, which does not return until a key ends it or its time is up; at
    // 3000 ms the key is past the 2.5 seconds in which keys are dropped.
    TypeAt(3000, {' '});
    ShowBanner();
    BuildMainMenu();
  }

  // The number of the highlighted bar item (1-4), 0 when none or more than one is.
  static int Highlighted(const host::TextMemory& screen) {
    int found = 0;
    for (int item = 1; item <= 4; ++item) {
      // The item's first cell is the blank before its hot letter; the hot letter itself has
      // another attribute, MenuSelectedHotKey, when highlighted.
      if (AttrOf(screen, kBar[item - 1].column, 1) != Scheme.MenuSelected) continue;
      if (found != 0) return 0;
      found = item;
    }
    return found;
  }

  void ExpectMainScreenOn(const host::TextMemory& screen, int item) {
    SCOPED_TRACE("highlighted item " + std::to_string(item));
    EXPECT_EQ(Highlighted(screen), item);
    EXPECT_EQ(TextOf(screen, 10, 25, 71), Padded(kBar[item - 1].description, 71));
    EXPECT_EQ(TextOf(screen, 66, 2, 12), std::string(12, '\xB0'));  // no quit menu
  }

  static bool Same(const host::TextMemory& a, const host::TextMemory& b) {
    return a.cells == b.cells;
  }
};

TEST_F(MainMenuTest, TheBannerStaysAtLeastTwoAndAHalfAndAtMostTenSeconds) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> keysAt;
    std::uint64_t endsAt;
  } cases[] = {
      {"no key", {}, 10000},
      {"keys in the first 2.5 s are dropped", {10, 1000, 2490}, 10000},
      {"a key after 2.5 s ends it", {2600}, 2600},
      {"an early key, then a late one", {1000, 4000}, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::Video() = {};
    const std::uint64_t start = clock.NowMs();
    for (std::uint64_t at : c.keysAt) TypeAt(at, {'k'});
    host::TextMemory shown;
    // One millisecond before keys begin to count, so the banner must still stand in each case. At
    // takes a point on the clock, hence start is added, while TypeAt counts from now.
    clock.At(start + 2499, [&] { shown = host::Video(); });
    ShowBanner();
    const std::uint64_t took = clock.NowMs() - start;
    EXPECT_GE(took, c.endsAt);
    EXPECT_LT(took, c.endsAt + 50);
    EXPECT_EQ(TextOf(shown, 22, 11, 18), "Kavella \xFE v1.10\xE1\xE7 ");
    EXPECT_EQ(AttrOf(shown, 22, 11), Scheme.TitleText);
  }
}

TEST_F(MainMenuTest, TheBannerWindow) {
  host::TextMemory shown;
  clock.At(1000, [&] { shown = host::Video(); });
  BuildMainScreen();
  EXPECT_EQ(TextOf(shown, 1, 1, 80), std::string(80, '\xB0'));
  EXPECT_EQ(AttrOf(shown, 1, 1), Scheme.Desktop);
  EXPECT_EQ(TextOf(shown, 5, 9, 3), "\xDB\xDF\xDF");
  // The window ends at column 76: the last two cells here are desktop to its right, and the shadow
  // checked below begins at 77.
  EXPECT_EQ(TextOf(shown, 74, 15, 5), "\xDC\xDC\xDB\xB0\xB0");
  EXPECT_EQ(AttrOf(shown, 5, 9), Scheme.BannerWindow);
  EXPECT_EQ(AttrOf(shown, 77, 10), 0x07);  // the shadow
  EXPECT_EQ(AttrOf(shown, 40, 12), Scheme.BannerWindow);
  EXPECT_EQ(TextOf(shown, 10, 13, 62).substr(0, 7), "Kavella");
  EXPECT_EQ(AttrOf(shown, 10, 13), Scheme.NoticeText);
}

TEST_F(MainMenuTest, TheMainScreen) {
  BuildMainScreen();
  const host::TextMemory& screen = host::Video();
  std::string bar(80, ' ');
  for (const BarItem& item : kBar) bar.replace(item.column - 1, item.text.size(), item.text);
  EXPECT_EQ(TextOf(screen, 1, 1, 80), bar);
  for (int column = 1; column <= 80; ++column) {
    std::uint8_t expected = Scheme.MenuText;
    // The order of these tests matters: column 7 lies within Upload's 6 to 13 and needs the last
    // one to get the highlighted hot letter's attribute. 28, 51 and 71 are the other items'
    // columns plus 1.
    if (column >= 6 && column <= 13) expected = Scheme.MenuSelected;
    if (column == 28 || column == 51 || column == 71) expected = Scheme.MenuHotKey;
    if (column == 7) expected = Scheme.MenuSelectedHotKey;
    EXPECT_EQ(AttrOf(screen, column, 1), expected) << "column " << column;
  }
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(TextOf(screen, 1, row, 80), std::string(80, '\xB0')) << "row " << row;
    EXPECT_EQ(AttrOf(screen, 40, row), Scheme.Desktop) << "row " << row;
  }
  EXPECT_EQ(TextOf(screen, 1, 25, 80), " F1 Help " + Padded(kBar[0].description, 71));
  for (int column = 1; column <= 80; ++column) {
    const std::uint8_t expected = column <= 4   ? Scheme.StatusKeysHotKey
                                  : column <= 9 ? Scheme.StatusKeysText
                                                : Scheme.HintText;
    EXPECT_EQ(AttrOf(screen, column, 25), expected) << "column " << column;
  }
}

TEST_F(MainMenuTest, ArrowsHomeEndAndHotLettersMoveTheHighlight) {
  BuildMainScreen();
  // Left from Upload wraps round to Quit, and hot letters work in either case. The last two keys
  // open the quit menu and choose Yes, without which MainLoop would not return.
  KeyScript script(clock, terminal,
                   {{kKeyF10},
                    {kKeyRight},
                    {kKeyLeft},
                    {kKeyLeft},
                    {kKeyHome},
                    {'s'},
                    {kKeyEsc},  // leaves the Setup dialog that 's' opened
                    {'D'},
                    {kKeyEsc},  // leaves the Download dialog
                    {'u'},
                    {kKeyEsc},  // closes the Upload dialog
                    {kKeyEnd},
                    {kKeyEnter},
                    {'y'}});
  MainLoop();
  // Before each step: the item highlighted, or the title of the dialog that stands open.
  struct Step {
    int highlighted = 0;
    const char* dialogTitle = nullptr;
    int titleColumn = 0;
  };
  const Step steps[] = {{1},
                        {1},
                        {2},
                        {1},
                        {4},
                        {1},
                        {.dialogTitle = " Setup ", .titleColumn = 50},
                        {3},
                        {.dialogTitle = " Download ", .titleColumn = 27},
                        {2},
                        {.dialogTitle = " Upload ", .titleColumn = 6},
                        {1},
                        {4}};
  // Entry n belongs to the screen before key n. The 13 entries leave out the screen before the
  // fourteenth key, the open quit menu, which is checked after the loop.
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    SCOPED_TRACE("before step " + std::to_string(step));
    if (steps[step].dialogTitle != nullptr) {
      const std::string title = steps[step].dialogTitle;
      EXPECT_EQ(
          TextOf(script.Before(step), steps[step].titleColumn, 1, static_cast<int>(title.size())),
          title);
      continue;
    }
    ExpectMainScreenOn(script.Before(step), steps[step].highlighted);
  }
  EXPECT_TRUE(Same(script.Before(0), script.Before(1))) << "F10 changed the screen";
  EXPECT_EQ(TextOf(script.Before(13), 67, 3, 10), " Yes      ");  // Enter on Quit
}

TEST_F(MainMenuTest, EscOpensTheQuitMenuWhichOnlyAChoiceLeaves) {
  BuildMainScreen();
  // End highlights Quit, Esc opens the quit menu, a second Esc does nothing, n closes it, Esc
  // opens it afresh and Y ends the loop.
  KeyScript script(clock, terminal, {{kKeyEnd}, {kKeyEsc}, {kKeyEsc}, {'n'}, {kKeyEsc}, {'Y'}});
  MainLoop();
  const host::TextMemory& onQuit = script.Before(1);
  const host::TextMemory& quitMenu = script.Before(2);
  ExpectMainScreenOn(onQuit, 4);

  EXPECT_EQ(Highlighted(quitMenu), 4);
  EXPECT_EQ(TextOf(quitMenu, 66, 2, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(TextOf(quitMenu, 66, 3, 12), "\xB3 Yes      \xB3");
  EXPECT_EQ(TextOf(quitMenu, 66, 4, 12), "\xB3 No       \xB3");
  EXPECT_EQ(TextOf(quitMenu, 66, 5, 12), "\xC3" + std::string(10, '\xC4') + "\xB4");
  EXPECT_EQ(TextOf(quitMenu, 66, 6, 12), "\xB3 About... \xB3");
  EXPECT_EQ(TextOf(quitMenu, 66, 7, 12), "\xC0" + std::string(10, '\xC4') + "\xD9");
  // The box spans columns 66 to 77, so an entry starts at 67 with its hot letter at 68, and the
  // shadow falls on 78.
  EXPECT_EQ(AttrOf(quitMenu, 67, 3), Scheme.MenuSelected);
  EXPECT_EQ(AttrOf(quitMenu, 68, 3), Scheme.MenuSelectedHotKey);
  EXPECT_EQ(AttrOf(quitMenu, 68, 4), Scheme.MenuHotKey);
  EXPECT_EQ(AttrOf(quitMenu, 70, 4), Scheme.MenuText);
  EXPECT_EQ(AttrOf(quitMenu, 66, 5), Scheme.MenuText);
  EXPECT_EQ(AttrOf(quitMenu, 78, 4), 0x07);  // the shadow
  EXPECT_EQ(TextOf(quitMenu, 10, 25, 71),
            Padded(" Exit the Kavella system and return to DOS.", 71));

  EXPECT_TRUE(Same(script.Before(3), quitMenu)) << "Esc changed the quit menu";
  EXPECT_TRUE(Same(script.Before(4), onQuit)) << "No did not bring the main screen back";
  EXPECT_TRUE(Same(script.Before(5), quitMenu));
  // Choosing Yes must also take down the quit menu's window and menu, so that only the bar is
  // left.
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(TheControlsState().menus.size(), 1u);  // the main menu is current again
}

TEST_F(MainMenuTest, AboutShowsTheBoxAndThenClosesTheQuitMenu) {
  BuildMainScreen();
  // The k closes the About box and the quit menu with it. Esc then opens that menu afresh with Yes
  // highlighted, so Enter ends the loop.
  KeyScript script(clock, terminal, {{kKeyEnd}, {'q'}, {'a'}, {'k'}, {kKeyEsc}, {kKeyEnter}});
  MainLoop();
  const host::TextMemory& onQuit = script.Before(1);
  const host::TextMemory& quitMenu = script.Before(2);
  EXPECT_EQ(TextOf(quitMenu, 67, 3, 10), " Yes      ");
  EXPECT_EQ(TextOf(script.Before(3), 72, 25, 7), " About ");
  EXPECT_TRUE(Same(script.Before(4), onQuit)) << "the screen after About... differs";
  EXPECT_TRUE(Same(script.Before(5), quitMenu));
}

TEST_F(MainMenuTest, F1OpensHelpOnTheMenusPages) {
  BuildMainScreen();
  // The first F1 asks for help on the bar, the second on the quit menu, and the Esc after each
  // closes only the help: the screen beneath comes back unchanged.
  KeyScript script(clock, terminal, {{kKeyF1}, {kKeyEsc}, {kKeyEsc}, {kKeyF1}, {kKeyEsc}, {'y'}});
  MainLoop();
  const host::TextMemory& mainScreen = script.Before(0);
  const host::TextMemory& quitMenu = script.Before(3);
  EXPECT_EQ(TextOf(script.Before(1), 25, 6, 30), "Welcome to the Kavella system.");
  EXPECT_TRUE(Same(script.Before(2), mainScreen));
  EXPECT_EQ(TextOf(quitMenu, 66, 3, 12), "\xB3 Yes      \xB3");
  EXPECT_EQ(Highlighted(quitMenu), 4);  // Esc from Upload highlights Quit
  EXPECT_EQ(TextOf(script.Before(4), 12, 14, 34), "Esc               quit the program");
  EXPECT_TRUE(Same(script.Before(5), quitMenu));
}

}  // namespace

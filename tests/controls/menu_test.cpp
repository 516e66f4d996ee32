/*
 * Checks the menu calls against a simulated terminal, keyboard and clock by comparing screen
 * cells, the returned item and key, recorded tones and keys left unread. A test creates a menu,
 * adds items, draws it and queues its keystrokes before calling RunMenu, which waits until a key
 * ends it. The calls take no menu argument: they act on the current menu, the top of a stack that
 * CreateMenu pushes and DisposeMenu pops, so their order matters. MenuTest supplies a linked
 * three-item sample, while the memory tests at the end work without the fixture and expect an exit
 * code.
 */
#include "controls/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/controls_state.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "tests/support/address_limit.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

// The five attributes must stay different from each other, because the legend in SetUp maps each
// one to its own letter in the expected attribute strings.
constexpr std::uint8_t kNormal = 0x70;
constexpr std::uint8_t kHot = 0x74;
constexpr std::uint8_t kSelected = 0x20;
constexpr std::uint8_t kSelectedHot = 0x24;
constexpr std::uint8_t kDescription = 0x1E;
constexpr MenuColours kColours = {.normal = kNormal,
                                  .hot = kHot,
                                  .selected = kSelected,
                                  .selectedHot = kSelectedHot,
                                  .description = kDescription};

class MenuTest : public ScreenTest {
 protected:
  // The base class sets up first. The letter '0' stands for 0x07, the attribute found on cells
  // that the menu has not written.
  void SetUp() override {
    ScreenTest::SetUp();
    Legend({{'n', kNormal},
            {'h', kHot},
            {'s', kSelected},
            {'S', kSelectedHot},
            {'d', kDescription},
            {'0', 0x07}});
  }

  // Three items on row 2: "Open" and "Over" share the hot character O, "Exit" has its hot
  // character at position 2. Down from Open goes to Over, from Over to item 9 (none: stay);
  // Up from Open is 0 (stay). Descriptions at (41, 3), 20 wide.
  void CreateSample(MenuKind kind) {
    // Each label of four letters takes six cells with a blank on either side, so columns 2, 9 and
    // 16 leave one untouched cell between neighbouring items.
    CreateMenu({.kind = kind,
                .descriptionWidth = 20,
                .descriptionColumn = 41,
                .descriptionRow = 3,
                .colours = kColours});
    AddMenuItem({.label = "Open", .description = "Open it", .column = 2, .row = 2, .downItem = 2});
    AddMenuItem({.label = "Over",
                 .description = "Go over",
                 .column = 9,
                 .row = 2,
                 .upItem = 1,
                 .downItem = 9});
    AddMenuItem({.label = "Exit",
                 .description = "Leave",
                 .hotPosition = 2,
                 .column = 16,
                 .row = 2,
                 .upItem = 2,
                 .downItem = 1});
    DrawMenu();
  }

  // Sound on, so that each click shows as a sweep starting at 800 Hz.
  void CountClicks() {
    SoundEffects = true;
    terminal.SetSpeaker(true);
  }
  int Clicks() const {
    return static_cast<int>(std::count(terminal.tones().begin(), terminal.tones().end(), 800u));
  }

  // Keys still waiting, typed but not read.
  int Unread() {
    // Called for its effect on the type-ahead buffer, not for its result, which is dropped; the
    // count is taken afterwards.
    KeyWaiting();
    return host::TypeAhead().Count();
  }
};

TEST_F(MenuTest, DrawMenuWritesItemsAndHighlightsTheFirst) {
  CreateSample(MenuKind::Bar);
  // Item 1 covers columns 2 to 7, its hot O at column 3 in the selected hot colour; column 8 is
  // the untouched gap. In "Exit" the hot letter is the x, one cell further along than in the other
  // two.
  ExpectRegion(2, 2, {" Open   Over   Exit "}, {"sSssss0nhnnnn0nnhnnn"});
  // The description gains a full stop and is padded with blanks to the 20 cells of its field.
  ExpectRegion(41, 3, {"Open it.            "}, {"dddddddddddddddddddd"});
}

TEST_F(MenuTest, FixedItemWidthLinesUpTheHighlightBars) {
  // With an item width of 8 plus a blank on either side, each bar is 10 cells wide: "Yes" gets
  // five blanks of padding and "About..." gets none.
  CreateMenu({.kind = MenuKind::Box,
              .itemWidth = 8,
              .descriptionWidth = 20,
              .descriptionColumn = 41,
              .descriptionRow = 3,
              .colours = kColours});
  AddMenuItem({.label = "Yes", .description = "Leave", .column = 2, .row = 2});
  AddMenuItem({.label = "About...",
               .description = "Who made it",
               .column = 2,
               .row = 3});  // exactly the item width
  // Placed on row 5 because its long description runs on from row 3 into row 4, which has to be
  // free of items.
  AddMenuItem(
      {.label = std::string(50, 'L'), .description = std::string(90, 'D'), .column = 2, .row = 5});
  DrawMenu();
  ExpectRegion(2, 2, {" Yes      ", " About... "}, {"sSssssssss", "nhnnnnnnnn"});
  // A label past 40 characters and a description past 80 are cut.
  SelectMenuItem(3);
  // The leading blank counts towards the 40 cells, so 39 letters remain. The item fills columns 2
  // to 41, and column 42 keeps the background attribute.
  EXPECT_EQ(RowText(5).substr(1, 40), " " + std::string(39, 'L'));
  EXPECT_EQ(RowText(5)[41], ' ');
  EXPECT_EQ(AttrAt(41, 5), kSelected);
  EXPECT_EQ(AttrAt(42, 5), 0x07);
  // The 80 characters left start at column 41: 40 fit on row 3 and the other 40 wrap to columns 1
  // to 40 of row 4. The description width of 20 pads short texts but does not cut this one.
  EXPECT_EQ(RowText(3).substr(40), std::string(40, 'D'));
  EXPECT_EQ(RowText(4).substr(0, 40), std::string(40, 'D'));
  EXPECT_EQ(RowText(4)[40], ' ');
}

TEST_F(MenuTest, RunMenuEndsAsTheKeysSay) {
  struct Case {
    const char* what;
    MenuKind kind;
    std::vector<host::Keystroke> keys;
    std::uint16_t item = 0;
    KeyCode key = 0;
    int clicks = 0;
    int unread = 0;  // keys left waiting: the menu ended without reading them
  };
  // Clicks follow one rule: a move that changes the highlight sounds one, and so does the Enter,
  // Esc or hot character that ends the menu. Right three times and Enter thus gives 4, while Down,
  // a second Down that stays and Enter gives 2. A hot character that jumps to another item still
  // sounds just one, and keys handed back at once sound none.
  const std::vector<Case> cases = {
      {.what = "Enter chooses the highlighted item",
       .kind = MenuKind::Bar,
       .keys = {kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "Esc backs out on the highlighted item",
       .kind = MenuKind::Bar,
       .keys = {kKeyEsc},
       .item = 1,
       .key = kKeyEsc,
       .clicks = 1},
      {.what = "a later item wins a shared hot character",
       .kind = MenuKind::Bar,
       .keys = {'O'},
       .item = 2,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "hot characters in lower case",
       .kind = MenuKind::Box,
       .keys = {'x'},
       .item = 3,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "unused characters are ignored",
       .kind = MenuKind::Bar,
       .keys = {'q', '1', ' ', kKeyEsc},
       .item = 1,
       .key = kKeyEsc,
       .clicks = 1},
      {.what = "the highlighted item's hot character",
       .kind = MenuKind::Bar,
       .keys = {kKeyEnd, 'x'},
       .item = 3,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "Down follows its link",
       .kind = MenuKind::Bar,
       .keys = {kKeyDown, kKeyEnter},
       .item = 2,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "Down to a number past the last stays",
       .kind = MenuKind::Bar,
       .keys = {kKeyDown, kKeyDown, kKeyEnter},
       .item = 2,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "Up to number 0 stays",
       .kind = MenuKind::Bar,
       .keys = {kKeyUp, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "Up follows its link",
       .kind = MenuKind::Box,
       .keys = {kKeyDown, kKeyUp, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 3},
      {.what = "End goes to the last item",
       .kind = MenuKind::Box,
       .keys = {kKeyEnd, kKeyEnter},
       .item = 3,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "PgDn goes to the last item",
       .kind = MenuKind::Box,
       .keys = {kKeyPgDn, kKeyEnter},
       .item = 3,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "Home goes to the first item",
       .kind = MenuKind::Bar,
       .keys = {kKeyEnd, kKeyHome, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 3},
      {.what = "PgUp on the first item does not click",
       .kind = MenuKind::Bar,
       .keys = {kKeyPgUp, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "Left on the first item of a bar wraps",
       .kind = MenuKind::Bar,
       .keys = {kKeyLeft, kKeyEnter},
       .item = 3,
       .key = kKeyEnter,
       .clicks = 2},
      {.what = "Right round the whole ring",
       .kind = MenuKind::Bar,
       .keys = {kKeyRight, kKeyRight, kKeyRight, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 4},
      {.what = "a box ignores Left and Right",
       .kind = MenuKind::Box,
       .keys = {kKeyLeft, kKeyRight, kKeyEnter},
       .item = 1,
       .key = kKeyEnter,
       .clicks = 1},
      {.what = "F1 is given back at once",
       .kind = MenuKind::Bar,
       .keys = {kKeyF1, kKeyEsc},
       .item = 1,
       .key = kKeyF1,
       .clicks = 0,
       .unread = 1},
      {.what = "Shift-Tab is given back at once",
       .kind = MenuKind::Bar,
       .keys = {kKeyShiftTab, kKeyEsc},
       .item = 1,
       .key = kKeyShiftTab,
       .clicks = 0,
       .unread = 1},
      // Å is 143, the key code of Shift-Tab; typed, it is a character without a hot item.
      {.what = "typed characters beyond ASCII are looked up as hot characters",
       .kind = MenuKind::Bar,
       .keys = {Typed(0x8F), Typed(0x84), kKeyEsc},
       .item = 1,
       .key = kKeyEsc,
       .clicks = 1},
      {.what = "F10 is given back at once",
       .kind = MenuKind::Box,
       .keys = {kKeyF10, kKeyEsc},
       .item = 1,
       .key = kKeyF10,
       .clicks = 0,
       .unread = 1},
  };
  CountClicks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateSample(c.kind);
    terminal.Type(c.keys);
    // The tone record grows over the whole test, so the count for a case starts from its length at
    // this point.
    const std::size_t tonesBefore = terminal.tones().size();
    // No case expects 99, so a RunMenu that left either result unset would fail.
    std::uint16_t item = 99;
    KeyCode key = 99;
    RunMenu(item, key);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(std::count(terminal.tones().begin() + static_cast<long>(tonesBefore),
                         terminal.tones().end(), 800u),
              c.clicks);
    EXPECT_EQ(Unread(), c.unread);
    // Takes the case's menu off the stack, so that the next CreateSample does not pile up on it.
    DisposeMenu();
    // Cases ended by F1, Shift-Tab or F10 leave their Esc unread; without clearing, the next case
    // would read it first.
    host::TypeAhead().Clear();
  }
}

TEST_F(MenuTest, MovingTheHighlightRestoresTheOldItemAndShowsTheNewDescription) {
  CreateSample(MenuKind::Bar);
  Type({kKeyDown, kKeyEnter});
  std::uint16_t item = 0;
  KeyCode key = 0;
  RunMenu(item, key);
  // The highlight stays on the chosen item after RunMenu returns, and the item it left gets back
  // both its normal and its hot colour.
  ExpectRegion(2, 2, {" Open   Over   Exit "}, {"nhnnnn0sSssss0nnhnnn"});
  ExpectRegion(41, 3, {"Go over.            "}, {"dddddddddddddddddddd"});
}

TEST_F(MenuTest, RunningAgainRepairsTheDescriptionLine) {
  CreateSample(MenuKind::Bar);
  // F1 makes RunMenu return while the menu stays current, which lets the test spoil the
  // description and run the same menu again.
  Type({kKeyF1});
  std::uint16_t item = 0;
  KeyCode key = 0;
  RunMenu(item, key);
  ASSERT_EQ(key, kKeyF1);
  WriteAt(std::string(20, '#'), 41, 3, 0x4F);
  // Looked at while the menu waits for its next key.
  std::string seen;
  // The callback fires at 500 ms, before the Esc set for 1000 ms, so it sees the screen during the
  // second run's wait. Index 40 in the row text is column 41.
  clock.At(clock.NowMs() + 500, [&] { seen = RowText(3).substr(40, 20); });
  TypeAt(1000, {kKeyEsc});
  RunMenu(item, key);
  EXPECT_EQ(seen, "Open it.            ");
  EXPECT_EQ(item, 1);
}

TEST_F(MenuTest, SelectMenuItem) {
  struct Case {
    // The cases build on each other, since one menu serves the whole loop: 0 goes from item 3 to
    // the first item, while 4 and 65535 are past the last item and leave the highlight on 2.
    std::uint16_t select;
    std::uint16_t highlighted;
  } cases[] = {{3, 3}, {0, 1}, {2, 2}, {4, 2}, {65535, 2}};
  CreateSample(MenuKind::Bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    SelectMenuItem(c.select);
    for (std::uint16_t item = 1; item <= 3; ++item) {
      // Gives columns 2, 9 and 16, the blank in front of each label. That cell never has a hot
      // colour, so only the selected and normal attributes can occur.
      const int column = 2 + 7 * (item - 1);
      EXPECT_EQ(AttrAt(column, 2), item == c.highlighted ? kSelected : kNormal) << item;
    }
    const char* descriptions[] = {"Open it.", "Go over.", "Leave."};
    EXPECT_TRUE(RowText(3).substr(40).starts_with(descriptions[c.highlighted - 1]));
    // Esc reports the highlighted item without moving it, so the next case starts from the same
    // place.
    Type({kKeyEsc});
    std::uint16_t item = 0;
    KeyCode key = 0;
    RunMenu(item, key);
    EXPECT_EQ(item, c.highlighted);
  }
}

TEST_F(MenuTest, AMenuWithoutItemsEndsAtOnceWithoutReadingKeys) {
  CreateMenu({.kind = MenuKind::Bar,
              .descriptionWidth = 20,
              .descriptionColumn = 41,
              .descriptionRow = 3,
              .colours = kColours});
  // Typed before the run so that the count of 1 below proves that RunMenu left the key alone.
  Type({kKeyEnter});
  DrawMenu();
  SelectMenuItem(0);
  std::uint16_t item = 99;
  KeyCode key = 99;
  RunMenu(item, key);
  // Both results are overwritten with 0 even though there is no item to report.
  EXPECT_EQ(item, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Unread(), 1);
  for (int row = 1; row <= host::kRows; ++row) EXPECT_EQ(RowText(row), std::string(80, ' '));
}

TEST_F(MenuTest, WithoutACurrentMenuNothingHappens) {
  // The rest of the test means nothing if a menu is already on the stack, so it stops here in that
  // case.
  ASSERT_EQ(CurrentMenu(), nullptr);
  Type({kKeyEnter});
  AddMenuItem({.label = "Open", .description = "Open it", .column = 2, .row = 2});
  DrawMenu();
  SelectMenuItem(1);
  std::uint16_t item = 99;
  KeyCode key = 99;
  RunMenu(item, key);
  DisposeMenu();
  EXPECT_EQ(item, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Unread(), 1);
  EXPECT_EQ(CurrentMenu(), nullptr);
}

TEST_F(MenuTest, MenusStackAndTheOneBelowKeepsItsState) {
  CreateSample(MenuKind::Bar);
  // Kept so that the test can check by address that the same menu is current again once the one
  // above it is gone.
  Menu* bar = CurrentMenu();
  SelectMenuItem(3);
  CreateSample(MenuKind::Box);
  EXPECT_EQ(TheControlsState().menus.size(), 2u);
  DisposeMenu();
  ASSERT_EQ(CurrentMenu(), bar);
  // The box was drawn over the same cells with its first item highlighted, yet the bar still
  // reports item 3: the highlight belongs to each menu, not to the screen.
  Type({kKeyEsc});
  std::uint16_t item = 0;
  KeyCode key = 0;
  RunMenu(item, key);
  EXPECT_EQ(item, 3);
  DisposeMenu();
  EXPECT_EQ(CurrentMenu(), nullptr);
}

// At namespace scope so that the idle lambda can count without a capture; the test resets it
// before use.
int idleCalls = 0;

TEST_F(MenuTest, TheIdleProcedureRunsWhileTheMenuWaits) {
  idleCalls = 0;
  CreateMenu({.kind = MenuKind::Bar,
              .descriptionWidth = 20,
              .descriptionColumn = 41,
              .descriptionRow = 3,
              .colours = kColours,
              .idle = {.call =
                           [] {
                             ++idleCalls;
                             PutCell('*', 1, 10, 0x07);
                           },
                       .everyMs = 50}});
  AddMenuItem({.label = "Open", .description = "Open it", .column = 2, .row = 2});
  DrawMenu();
  // Enter arrives after 500 ms, which is ten idle periods of 50 ms. The bounds below allow up to
  // two further calls around the start and end of the wait.
  TypeAt(10 * 50, {kKeyEnter});
  std::uint16_t item = 0;
  KeyCode key = 0;
  RunMenu(item, key);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_GE(idleCalls, 10);
  EXPECT_LE(idleCalls, 12);
  // What it drew reached the terminal while the menu waited.
  EXPECT_EQ(terminal.shown().cells[9 * host::kColumns].ch, '*');
}

TEST(MenuMemoryDeathTest, ExhaustedMemoryStopsTheProgramWith231) {
  if (!kAddressLimitWorks) GTEST_SKIP() << "the sanitizer's allocator does not run out this way";
  // The statement runs in a child process, so the address limit does not affect the other tests.
  // The loop has no exit of its own: only the failing allocation ends it.
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        for (;;) CreateMenu({.kind = MenuKind::Bar});
      },
      ::testing::ExitedWithCode(231), "");
  // The menu is created before the limit is set, so that memory runs out while items are being
  // added and not in CreateMenu.
  EXPECT_EXIT(
      {
        CreateMenu({.kind = MenuKind::Bar});
        LimitAddressSpace();
        for (;;) AddMenuItem({.label = "Item", .description = "An item"});
      },
      ::testing::ExitedWithCode(231), "");
}

}  // namespace

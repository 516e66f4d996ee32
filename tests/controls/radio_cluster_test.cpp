/*
 * Exercises a group of radio buttons on a text screen held in memory, checking characters, colour
 * attributes, the key that ended a run and the button selected. The fixture supplies the screen
 * and a three-button sample. Most tests add the buttons, draw, queue the keys and only then call
 * Run, which takes its keys from that queue and would otherwise have nothing to end on. Focus and
 * selection are followed separately throughout: the focus shows as a highlight and a description,
 * the selection as a mark between brackets. The last tests cover idle calls during a wait and
 * running out of memory.
 */
#include "controls/radio_cluster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/key_codes.h"
#include "host/text_memory.h"
#include "screen/keyboard.h"
#include "tests/support/address_limit.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

// These seven attributes differ from one another and from 07h, so a letter in an expected
// attribute row can stand for one kind of cell only.
constexpr std::uint8_t kBracket = 0x17;
constexpr std::uint8_t kMark = 0x1F;
constexpr std::uint8_t kNormal = 0x70;
constexpr std::uint8_t kHot = 0x74;
constexpr std::uint8_t kFocus = 0x20;
constexpr std::uint8_t kFocusHot = 0x24;
constexpr std::uint8_t kDescription = 0x1E;

// With these numbers a button's row has a blank at column 2, the bracket pair at 3 and 5 with the
// mark at 4, and a blank at 6. The label's field takes labelWidth + 2 = 6 cells, columns 7 to 12,
// because a blank stands on either side of the text.
constexpr ClusterPlace kPlace{.markColumn = 2, .firstRow = 2, .labelColumn = 7, .labelWidth = 4};
constexpr ClusterColours kColours{.bracket = kBracket,
                                  .mark = kMark,
                                  .normal = kNormal,
                                  .hot = kHot,
                                  .focus = kFocus,
                                  .focusHot = kFocusHot};
constexpr DescriptionLine kDescriptionLine{
    .column = 1, .row = 6, .width = 12, .attr = kDescription};

class RadioClusterTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // ExpectRegion's attribute rows are spelt with these letters; '0' is the attribute of cells
    // the cluster has not written.
    Legend({{'b', kBracket},
            {'m', kMark},
            {'n', kNormal},
            {'h', kHot},
            {'f', kFocus},
            {'F', kFocusHot},
            {'d', kDescription},
            {'0', 0x07}});
  }

  // "Red" and "Rose" share the hot character R; "Blue" has B at position 1. The brackets
  // stand at column 2 from row 2, the labels at column 7, the descriptions at (1, 6).
  std::unique_ptr<RadioCluster> Sample(std::uint16_t selected) {
    auto cluster = std::make_unique<RadioCluster>(selected, kPlace, kColours, kDescriptionLine);
    // Buttons are numbered from 1 in the order they are added: Red 1, Rose 2, Blue 3. The hot
    // character's position also counts from 1, so 1 means the first letter.
    cluster->AddButton("Red", 1, "Warm");
    cluster->AddButton("Rose", 1, "Soft");
    cluster->AddButton("Blue", 1, "Cold");
    cluster->Draw();
    return cluster;
  }

  // The number of the button whose row holds the mark, 0 when none does.
  int MarkedRow() const {
    int marked = 0;
    for (int n = 1; n <= 3; ++n) {
      // Button n stands on row n + 1, and index 3 is column 4, the mark's cell. A second mark
      // turns the result into -1, which equals no button number, so a stale mark makes the
      // callers' comparisons fail.
      if (RowText(1 + n)[3] == '\x07') marked = marked == 0 ? n : -1;
    }
    return marked;
  }
};

TEST_F(RadioClusterTest, DrawWritesBracketsLabelsAndTheMarkWithoutHighlight) {
  auto cluster = Sample(2);
  // The region is one row taller than the cluster: the untouched fourth row shows that nothing is
  // written below the last button.
  ExpectRegion(2, 2, {" ( )  Red  ", " (\x07)  Rose ", " ( )  Blue ", std::string(11, ' ')},
               {"bbbbbnhnnnn", "bbmbbnhnnnn", "bbbbbnhnnnn", "00000000000"});
  // Drawing leaves the description line alone; it is filled during Run, when a button has the
  // focus.
  ExpectRegion(1, 6, {std::string(12, ' ')}, {"000000000000"});
  EXPECT_EQ(cluster->Selected(), 2);
}

TEST_F(RadioClusterTest, APreselectionOutOfRangeBecomesButtonOne) {
  // Valid numbers here are 1 to 3. The values try zero, the first number past the end, and one too
  // large for a byte.
  for (const std::uint16_t selected : std::vector<std::uint16_t>{0, 4, 300}) {
    SCOPED_TRACE(selected);
    // Without a cleared screen, a mark left by the previous pass could be counted by MarkedRow.
    host::Video() = {};
    auto cluster = Sample(selected);
    EXPECT_EQ(MarkedRow(), 1);
    EXPECT_EQ(cluster->Selected(), 1);
  }
}

struct RunCase {
  const char* name;
  std::vector<host::Keystroke> keys;
  host::KeyCode endKey;
  std::uint16_t selected;
  // The button whose description the line shows afterwards: the last one focused.
  const char* description = nullptr;
};

// Each case starts with button 2 selected and the focus on button 1, so an unchanged selection
// gives 2 and an unmoved focus gives "Warm.". For 'r', 'r' the first key searches on from button 1
// and selects Rose (2); the second passes Blue, wraps round and selects Red (1).
TEST_F(RadioClusterTest, RunMovesTheFocusSelectsAndEndsOnItsKeys) {
  const std::vector<RunCase> cases = {
      {.name = "Tab ends at once",
       .keys = {kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Warm."},
      {.name = "Esc", .keys = {kKeyEsc}, .endKey = kKeyEsc, .selected = 2, .description = "Warm."},
      {.name = "Shift-Tab", .keys = {kKeyShiftTab}, .endKey = kKeyShiftTab, .selected = 2},
      {.name = "Ctrl-Home", .keys = {kKeyCtrlHome}, .endKey = kKeyCtrlHome, .selected = 2},
      {.name = "Ctrl-End", .keys = {kKeyCtrlEnd}, .endKey = kKeyCtrlEnd, .selected = 2},
      {.name = "F1", .keys = {kKeyF1}, .endKey = kKeyF1, .selected = 2},
      {.name = "F10", .keys = {kKeyF10}, .endKey = kKeyF10, .selected = 2},
      {.name = "PgUp", .keys = {kKeyPgUp}, .endKey = kKeyPgUp, .selected = 2},
      {.name = "PgDn", .keys = {kKeyPgDn}, .endKey = kKeyPgDn, .selected = 2},
      {.name = "Enter never ends a run",
       .keys = {kKeyEnter, kKeyEnter, kKeyTab},
       .endKey = kKeyTab,
       .selected = 1,
       .description = "Warm."},
      {.name = "Up on the first wraps to the last",
       .keys = {kKeyUp, kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Cold."},
      {.name = "Down on the last wraps to the first",
       .keys = {kKeyDown, kKeyDown, kKeyDown, kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Warm."},
      {.name = "Left acts as Up",
       .keys = {kKeyLeft, kKeyLeft, kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Soft."},
      {.name = "Right acts as Down",
       .keys = {kKeyRight, kKeyRight, kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Cold."},
      {.name = "End, then Home",
       .keys = {kKeyEnd, kKeyHome, kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Warm."},
      {.name = "moving the focus does not select",
       .keys = {kKeyDown, kKeyDown, kKeyEsc},
       .endKey = kKeyEsc,
       .selected = 2,
       .description = "Cold."},
      {.name = "Enter selects the focused button",
       .keys = {kKeyDown, kKeyDown, kKeyEnter, kKeyTab},
       .endKey = kKeyTab,
       .selected = 3,
       .description = "Cold."},
      {.name = "a hot character in lower case moves and selects",
       .keys = {'b', kKeyTab},
       .endKey = kKeyTab,
       .selected = 3,
       .description = "Cold."},
      {.name = "a shared hot character goes to the button after the focused one",
       .keys = {'R', kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Soft."},
      {.name = "repeated shared hot characters visit the buttons in turn",
       .keys = {'r', 'r', kKeyTab},
       .endKey = kKeyTab,
       .selected = 1,
       .description = "Warm."},
      {.name = "the focused button's own hot character selects it",
       .keys = {kKeyEnd, 'B', kKeyTab},
       .endKey = kKeyTab,
       .selected = 3,
       .description = "Cold."},
      {.name = "a character that is no hot character changes nothing",
       .keys = {'x', '2', kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Warm."},
      // Å is 143, the key code of Shift-Tab; typed, it is a character without a hot button.
      {.name = "typed characters beyond ASCII are characters, not extended keys",
       .keys = {Typed(0x8F), Typed(0xE1), kKeyTab},
       .endKey = kKeyTab,
       .selected = 2,
       .description = "Warm."},
  };
  for (const RunCase& row : cases) {
    SCOPED_TRACE(row.name);
    host::Video() = {};
    auto cluster = Sample(2);
    // Every key list closes with a key that ends the run.
    terminal.Type(row.keys);
    host::KeyCode key = 0;
    cluster->Run(key);
    EXPECT_EQ(key, row.endKey);
    EXPECT_EQ(cluster->Selected(), row.selected);
    EXPECT_EQ(MarkedRow(), row.selected);
    if (row.description != nullptr) {
      // A full stop follows the description, and blanks fill the line's 12 cells, so a shorter
      // text must wipe a longer one: "Warm." is 5 characters plus 7 blanks.
      EXPECT_EQ(RowText(6).substr(0, 12), (std::string(row.description) + "       ").substr(0, 12));
    }
    // No label keeps the focus highlight after the run.
    ExpectRegion(7, 2, {"", "", ""}, {"nhnnnn", "nhnnnn", "nhnnnn"});
  }
}

TEST_F(RadioClusterTest, RunHighlightsTheFocusAndKeepsItBetweenRuns) {
  auto cluster = Sample(3);
  // The first run uses steps 0 and 1, the second step 2, so Before(2) shows the screen after the
  // second run has begun but before its key.
  KeyScript script(clock, terminal, {{kKeyDown}, {kKeyTab}, {kKeyTab}});
  host::KeyCode key = 0;
  cluster->Run(key);
  ASSERT_EQ(key, kKeyTab);
  cluster->Run(key);
  ASSERT_EQ(key, kKeyTab);

  // At first the focus is on button 1 whatever is selected.
  EXPECT_EQ(TextOf(script.Before(0), 1, 6, 12), "Warm.       ");
  EXPECT_EQ(AttrOf(script.Before(0), 7, 2), kFocus);
  EXPECT_EQ(AttrOf(script.Before(0), 8, 2), kFocusHot);
  // The highlight covers the label's whole field, columns 7 to 12 with its blanks; the cells at 6
  // and 13 on either side keep their own attributes.
  EXPECT_EQ(AttrOf(script.Before(0), 12, 2), kFocus);
  EXPECT_EQ(AttrOf(script.Before(0), 6, 2), kBracket);
  EXPECT_EQ(AttrOf(script.Before(0), 13, 2), 0x07);
  EXPECT_EQ(AttrOf(script.Before(0), 1, 6), kDescription);
  // The second run finds the focus where the first left it, on button 2.
  EXPECT_EQ(AttrOf(script.Before(2), 7, 3), kFocus);
  EXPECT_EQ(AttrOf(script.Before(2), 8, 3), kFocusHot);
  EXPECT_EQ(AttrOf(script.Before(2), 7, 2), kNormal);
  EXPECT_EQ(AttrOf(script.Before(2), 8, 2), kHot);
  EXPECT_EQ(TextOf(script.Before(2), 1, 6, 12), "Soft.       ");
  EXPECT_EQ(cluster->Selected(), 3);
}

TEST_F(RadioClusterTest, TheMarkMovesWithTheSelection) {
  auto cluster = Sample(1);
  terminal.Type({kKeyDown, kKeyDown, kKeyEnter, kKeyTab});
  host::KeyCode key = 0;
  cluster->Run(key);
  // Two Downs take the focus from 1 to 3 and Enter selects there. Button 1's mark cell must return
  // to a blank in the bracket colour, not just lose its character.
  ExpectRegion(3, 2, {"( ) ", "( ) ", "(\x07) "}, {"bbbb", "bbbb", "bmbb"});
}

TEST_F(RadioClusterTest, NoDescriptionLineLeavesTheStatusRowAlone) {
  // Column 0 and row 0 mean that there is no description line, even though a width is given and
  // the button has a description.
  RadioCluster cluster(1, kPlace, kColours, {.column = 0, .row = 0, .width = 12, .attr = 0});
  cluster.AddButton("One", 1, "First");
  cluster.Draw();
  terminal.Type({kKeyTab});
  host::KeyCode key = 0;
  cluster.Run(key);
  for (int row = 1; row <= 25; ++row) {
    if (row == 2) continue;
    EXPECT_EQ(RowText(row), std::string(80, ' ')) << "row " << row;
  }
}

TEST_F(RadioClusterTest, AClusterWithoutButtonsDrawsNothingAndRunsNot) {
  RadioCluster cluster(1, kPlace, kColours, kDescriptionLine);
  cluster.Draw();
  terminal.Type({kKeyDown});
  // Starts as a real key code, so that the 0 expected below can only have been stored by Run.
  host::KeyCode key = kKeyTab;
  cluster.Run(key);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(KeyWaiting()) << "the key was not read";
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, ' '));
}

TEST_F(RadioClusterTest, LongLabelsAndDescriptionsAreCut) {
  RadioCluster cluster(1, kPlace, kColours, kDescriptionLine);
  // Neither width given at construction cuts these texts. The label is cut at 39 characters,
  // though labelWidth is 4, and the description runs on to column 80, though its line is 12 wide.
  cluster.AddButton(std::string(50, 'L'), 1, std::string(90, 'D'));
  cluster.Draw();
  terminal.Type({kKeyTab});
  host::KeyCode key = 0;
  cluster.Run(key);
  // Index 6 is column 7; the 41 cells are a blank, 39 letters and a blank.
  EXPECT_EQ(RowText(2).substr(6, 41), " " + std::string(39, 'L') + ' ');
  EXPECT_EQ(RowText(6), std::string(80, 'D'));
}

constexpr std::uint16_t kIdleEveryMs = 50;

class CountingCluster : public RadioCluster {
 public:
  CountingCluster(std::uint16_t selected, const ClusterPlace& place, const ClusterColours& colours,
                  const DescriptionLine& descriptionLine)
      : RadioCluster(selected, place, colours, descriptionLine) {
    // Sets the interval at which a waiting run calls Idle, which is overridden below to count the
    // calls.
    CallIdleEvery(kIdleEveryMs);
  }
  void Idle() override { ++idleCalls; }
  int idleCalls = 0;
};

TEST_F(RadioClusterTest, IdleRunsWhileTheRunWaits) {
  CountingCluster cluster(1, kPlace, kColours, kDescriptionLine);
  cluster.AddButton("One", 1, "First");
  cluster.Draw();
  // Tab arrives after 10 * 50 = 500 ms, time for ten idle calls; the upper bound allows two more
  // at the edges of the wait.
  TypeAt(10 * kIdleEveryMs, {kKeyTab});
  host::KeyCode key = 0;
  cluster.Run(key);
  EXPECT_EQ(key, kKeyTab);
  EXPECT_GE(cluster.idleCalls, 10);
  EXPECT_LE(cluster.idleCalls, 12);
}

// A suite name ending in DeathTest makes googletest run it ahead of the others. The statement runs
// in a child process, so the address limit does not touch the test program itself. The cluster is
// built before the limit is set, and the loop has no end of its own: only the exit with code 238
// passes.
TEST(RadioClusterMemoryDeathTest, ExhaustedMemoryStopsTheProgramWith238) {
  if (!kAddressLimitWorks) GTEST_SKIP() << "the sanitizer's allocator does not run out this way";
  EXPECT_EXIT(
      {
        RadioCluster cluster(1, kPlace, kColours, kDescriptionLine);
        LimitAddressSpace();
        for (;;) cluster.AddButton("Item", 1, "An item");
      },
      ::testing::ExitedWithCode(238), "");
}

}  // namespace

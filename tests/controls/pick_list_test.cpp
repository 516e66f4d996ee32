#include "controls/pick_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/allocation.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "tests/support/address_limit.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

namespace {

using namespace host::key_codes;
namespace fs = std::filesystem;

constexpr std::uint8_t kNormal = 0x1F;
constexpr std::uint8_t kBar = 0x70;
// Entry text from column 3 of rows 2 to 5; the bar covers columns 2 to 11.
constexpr PickListLayout kLayout{
    .column = 3, .row = 2, .lines = 4, .barWidth = 10, .normalAttr = kNormal, .barAttr = kBar};

// A directory of its own for each test, with files E01.DMP to E<count>.DMP (listed in name
// order, so entry n is En.DMP).
class TestDirectory {
 public:
  explicit TestDirectory(const std::string& tag)
      : path_(fs::temp_directory_path() /
              ("kavella-pick-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TestDirectory() { fs::remove_all(path_); }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  void AddFiles(int count) {
    for (int n = 1; n <= count; ++n) std::ofstream(path_ / EntryName(n)) << "x";
  }
  std::string Mask() const { return (path_ / "*.DMP").string(); }

  static std::string EntryName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "E%02d.DMP", n);
    return name;
  }

 private:
  fs::path path_;
};

class PickListTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Legend({{'n', kNormal}, {'b', kBar}});
    Fresh();
  }

  // The list area in the list's own attribute, as a dialog blanks it ('.' marks cells that no
  // line wrote), and no key waiting: a fresh start for each row of a table.
  void Fresh() {
    FillScreen('.', kNormal);
    host::TypeAhead().Clear();
  }

  void CountClicks() {
    SoundEffects = true;
    terminal.SetSpeaker(true);
  }
  int Clicks() const {
    return static_cast<int>(std::count(terminal.tones().begin(), terminal.tones().end(), 800u));
  }

  // Rows 1 to 6, columns 1 to 14: the four lines from entry `top` on (as many as there are
  // entries), the bar on line barLine (1-4; 0 for none), the rows around them untouched.
  void ExpectList(const std::string& what, int entries, int top, int barLine) const {
    std::vector<std::string> text{std::string(14, '.')};
    std::vector<std::string> attrs{std::string(14, 'n')};
    for (int line = 1; line <= 4; ++line) {
      const int entry = top + line - 1;
      text.push_back(entry <= entries ? ".." + TestDirectory::EntryName(entry) + "....."
                                      : std::string(14, '.'));
      attrs.push_back(line == barLine ? "nbbbbbbbbbbnnn" : std::string(14, 'n'));
    }
    text.push_back(std::string(14, '.'));
    attrs.push_back(std::string(14, 'n'));
    SCOPED_TRACE(what);
    ExpectRegion(1, 1, text, attrs);
  }
};

TEST_F(PickListTest, KeysMoveTheBarAndScrollThePage) {
  const struct {
    const char* name;
    int entries;
    std::vector<host::Keystroke> keys;
    int top;      // entry on the first line
    int barLine;  // line of the bar, 1-4
  } rows[] = {
      {.name = "drawn", .entries = 10, .keys = {}, .top = 1, .barLine = 1},
      {.name = "End shows 7-10", .entries = 10, .keys = {kKeyEnd}, .top = 7, .barLine = 4},
      {.name = "Up x3 from the end stays on the page",
       .entries = 10,
       .keys = {kKeyEnd, kKeyUp, kKeyUp, kKeyUp},
       .top = 7,
       .barLine = 1},
      {.name = "a fourth Up scrolls to 6-9",
       .entries = 10,
       .keys = {kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp},
       .top = 6,
       .barLine = 1},
      {.name = "Home shows 1-4",
       .entries = 10,
       .keys = {kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyHome},
       .top = 1,
       .barLine = 1},
      {.name = "Down x3 stays on the page",
       .entries = 10,
       .keys = {kKeyDown, kKeyDown, kKeyDown},
       .top = 1,
       .barLine = 4},
      {.name = "a fourth Down scrolls to 2-5",
       .entries = 10,
       .keys = {kKeyDown, kKeyDown, kKeyDown, kKeyDown},
       .top = 2,
       .barLine = 4},
      {.name = "PgDn jumps to the end", .entries = 10, .keys = {kKeyPgDn}, .top = 7, .barLine = 4},
      {.name = "PgUp jumps to the start",
       .entries = 10,
       .keys = {kKeyPgDn, kKeyPgUp},
       .top = 1,
       .barLine = 1},
      {.name = "Up, Home, PgUp at the start",
       .entries = 10,
       .keys = {kKeyUp, kKeyHome, kKeyPgUp},
       .top = 1,
       .barLine = 1},
      {.name = "Down, End, PgDn at the end",
       .entries = 10,
       .keys = {kKeyEnd, kKeyDown, kKeyEnd, kKeyPgDn},
       .top = 7,
       .barLine = 4},
      {.name = "End of 3 keeps entry 1 on top",
       .entries = 3,
       .keys = {kKeyEnd},
       .top = 1,
       .barLine = 3},
      {.name = "PgDn and Down on 3",
       .entries = 3,
       .keys = {kKeyPgDn, kKeyDown},
       .top = 1,
       .barLine = 3},
      {.name = "PgUp and Up on 3",
       .entries = 3,
       .keys = {kKeyEnd, kKeyPgUp, kKeyUp},
       .top = 1,
       .barLine = 1},
      {.name = "Down x2 on 3", .entries = 3, .keys = {kKeyDown, kKeyDown}, .top = 1, .barLine = 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    CountClicks();
    const int clicksBefore = Clicks();
    TestDirectory directory("keys");
    directory.AddFiles(row.entries);
    PickList list(directory.Mask(), false, kLayout);
    list.Load();
    list.Draw();
    // All keys in one step, then Esc a step later: the screen before Esc shows the bar.
    std::vector<std::vector<host::Keystroke>> steps;
    if (!row.keys.empty()) steps.push_back(row.keys);
    steps.push_back({kKeyEsc});
    KeyScript script(clock, terminal, steps);
    host::KeyCode key = 0;
    list.Run(key);
    EXPECT_EQ(key, kKeyEsc);
    EXPECT_EQ(list.CurrentIndex(), row.top + row.barLine - 1);
    EXPECT_EQ(list.GetCurrent().name, TestDirectory::EntryName(row.top + row.barLine - 1));
    // Every key read sounds the click, and only the click.
    EXPECT_EQ(Clicks() - clicksBefore, static_cast<int>(row.keys.size()) + 1);
    EXPECT_EQ(std::count(terminal.tones().begin(), terminal.tones().end(), 850u), 0);
    host::Video() = script.Before(steps.size() - 1);
    ExpectList("before Esc", row.entries, row.top, row.barLine);
  }
}

TEST_F(PickListTest, RunEndsOnTabEnterEscAndUnhandledExtendedKeysOnly) {
  const struct {
    std::vector<host::Keystroke> keys;
    host::KeyCode ends;
    int current;
  } rows[] = {
      {.keys = {'x', kKeyDown, kKeyTab}, .ends = kKeyTab, .current = 2},
      {.keys = {' ', kKeyEnter}, .ends = kKeyEnter, .current = 1},
      {.keys = {kKeyDown, kKeyF10}, .ends = kKeyF10, .current = 2},
      {.keys = {kKeyF1}, .ends = kKeyF1, .current = 1},
      {.keys = {kKeyLeft}, .ends = kKeyLeft, .current = 1},
      {.keys = {kKeyShiftTab}, .ends = kKeyShiftTab, .current = 1},
      // Å is 143, the key code of Shift-Tab; typed, it is a character and ignored.
      {.keys = {Typed(0x8F), kKeyDown, kKeyTab}, .ends = kKeyTab, .current = 2},
      {.keys = {kKeyCtrlHome}, .ends = kKeyCtrlHome, .current = 1},
      {.keys = {kKeyDown, kKeyCtrlEnd}, .ends = kKeyCtrlEnd, .current = 2},
  };
  TestDirectory directory("ends");
  directory.AddFiles(3);
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.keys));
    Fresh();
    PickList list(directory.Mask(), false, kLayout);
    list.Load();
    list.Draw();
    KeyScript script(clock, terminal, {row.keys});
    host::KeyCode key = 0;
    list.Run(key);
    EXPECT_EQ(key, row.ends);
    EXPECT_EQ(list.CurrentIndex(), row.current);
    // The bar is gone once Run has returned.
    ExpectList("after Run", 3, 1, 0);
  }
}

TEST_F(PickListTest, StepModeReturnsAfterEveryKeyAndRepaintsTheBarOnTheNextRun) {
  TestDirectory directory("step");
  directory.AddFiles(10);
  PickList list(directory.Mask(), true, kLayout);
  list.Load();
  list.Draw();
  const std::vector<host::KeyCode> keys{'x', kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyF1};
  std::vector<std::vector<host::Keystroke>> steps;
  for (host::KeyCode key : keys) steps.push_back({key});
  KeyScript script(clock, terminal, steps);
  std::vector<host::KeyCode> returned;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host::KeyCode key = 0;
    list.Run(key);
    returned.push_back(key);
    SCOPED_TRACE(i);
    ExpectList("between runs: no bar", 10, i < 4 ? 1 : 2, 0);
  }
  EXPECT_EQ(returned, keys);
  // Each run paints the bar again before it waits: after 'x' on entry 1, after the third
  // Down on entry 4 (line 4), after the fourth on entry 5 (still line 4, the page scrolled).
  host::Video() = script.Before(1);
  ExpectList("second run", 10, 1, 1);
  host::Video() = script.Before(4);
  ExpectList("fifth run", 10, 1, 4);
  host::Video() = script.Before(5);
  ExpectList("sixth run", 10, 2, 4);
  EXPECT_EQ(list.CurrentIndex(), 5);
}

TEST_F(PickListTest, AnEmptyListDrawsNothingAndRunReadsNoKey) {
  for (const char* tag : {"empty", "missing"}) {
    SCOPED_TRACE(tag);
    Fresh();
    TestDirectory directory(tag);
    std::ofstream(fs::path(directory.Mask()).parent_path() / "NOTES.TXT") << "x";
    const std::string mask = std::string(tag) == "missing"
                                 ? fs::path(directory.Mask()).parent_path().string() + "/no/*.DMP"
                                 : directory.Mask();
    PickList list(mask, false, kLayout);
    list.Load();
    list.Draw();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentIndex(), 0);
    const host::SearchRecord record = list.GetCurrent();
    EXPECT_EQ(record.time, host::FileTime{});
    EXPECT_EQ(record.size, 0u);
    EXPECT_EQ(record.name, "");
    Type({kKeyDown});
    host::KeyCode key = kKeyF9;
    list.Run(key);
    EXPECT_EQ(key, kKeyF9);
    EXPECT_TRUE(KeyWaiting());
    ExpectList("nothing written", 0, 1, 0);
  }
}

TEST_F(PickListTest, LoadKeepsTheEntriesItHasUntilClear) {
  TestDirectory three("three");
  three.AddFiles(3);
  TestDirectory ten("ten");
  ten.AddFiles(10);
  PickList list(three.Mask(), false, kLayout);
  list.Load();
  EXPECT_EQ(list.Count(), 3);
  list.SetMask(ten.Mask());
  list.Load();
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CurrentIndex(), 0);
  list.Load();
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.CurrentIndex(), 1);
  EXPECT_EQ(list.GetCurrent().name, "E01.DMP");
  EXPECT_EQ(list.GetCurrent().size, 1u);
}

// A derived list decides how a line reads; the whole name stays in the search record.
class TaggedList : public PickList {
 public:
  using PickList::PickList;
  std::string FormatEntry(const PickEntry& entry) const override {
    return "#" + std::to_string(entry.number) + " " + entry.searchRecord.name.substr(0, 7);
  }
};

TEST_F(PickListTest, DrawWritesTheDerivedTypesLinesAndKeepsWholeNames) {
  TestDirectory directory("tagged");
  directory.AddFiles(2);
  const std::string longName(200, 'L');
  std::ofstream(fs::path(directory.Mask()).parent_path() / (longName + ".dmp")) << "xyz";
  TaggedList list(directory.Mask(), false, kLayout);
  list.Load();
  list.Draw();
  ExpectRegion(1, 2, {"..#1 E01.DMP..", "..#2 E02.DMP..", "..#3 LLLLLLL.."});
  Type({kKeyEnd, kKeyEsc});
  host::KeyCode key = 0;
  list.Run(key);
  EXPECT_EQ(list.GetCurrent().name, longName + ".dmp");
  EXPECT_EQ(list.GetCurrent().size, 3u);
}

// Fills the heap so that none of it is left, from large blocks down to the smallest.
void ExhaustMemory() {
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{64} << 10, std::size_t{4} << 10,
                           std::size_t{256}, std::size_t{16}}) {
    while (host::NewArrayOrNull<char>(size) != nullptr) {
    }
  }
}

TEST(PickListMemoryDeathTest, AnEntryThatCannotBeHadStopsTheProgramWith232) {
  if (!kAddressLimitWorks) GTEST_SKIP() << "the sanitizer's allocator does not run out this way";
  TestDirectory directory("memory");
  directory.AddFiles(0);
  for (int n = 0; n < 500; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "F%04d.DMP", n);
    std::ofstream(fs::path(directory.Mask()).parent_path() / name) << "x";
  }
  EXPECT_EXIT(
      {
        // The search itself is given room (a hole freed after the rest of the heap is used
        // up, with a guard after it so that it is not handed back to the system); the 500
        // entries, about 150 KiB, are not.
        PickList warm(directory.Mask(), false, kLayout);
        warm.Load();
        warm.Clear();
        PickList list(directory.Mask(), false, kLayout);
        LimitAddressSpace();
        char* hole = host::NewArrayOrNull<char>(100 << 10);
        char* guard = host::NewArrayOrNull<char>(16);
        ExhaustMemory();
        delete[] hole;
        list.Load();
        delete[] guard;
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(232), "");
}

}  // namespace

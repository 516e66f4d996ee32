/*
 * Tests an editable one-line text field on the fixture's screen. A test fills the row behind the
 * field, creates and draws the field, supplies keystrokes and calls Edit, which reads them until
 * one ends the edit. The checks then look at the text, the cells with their attributes, the cursor
 * and the recorded speaker tones. Key handling is held in one table of cases; the tests after it
 * cover leftover keys, state across edits, length limits, destruction and idle calls. Edge cells
 * and cursor must be checked while a scrolling field lives, because its destruction changes both.
 */
#include "controls/input_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/key_codes.h"
#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

// Three different attributes let a region check tell what a cell belongs to: the text, a scroll
// arrow or the row behind the field.
constexpr std::uint8_t kText = 0x1F;
constexpr std::uint8_t kArrow = 0x1A;
constexpr std::uint8_t kBackground = 0x30;
// Columns and rows count from 1. A field of width 10 covers columns 11 to 20, and its edge cells
// are columns 10 and 21.
constexpr std::uint8_t kColumn = 11;
constexpr std::uint8_t kRow = 5;

// The sweeps of the two sounds start at these frequencies.
constexpr unsigned kClickHz = 800;
// A refusal adds one tone of 850 Hz and also one of 800 Hz, which a count of clicks has to take
// off again.
constexpr unsigned kRefuseHz = 850;

// Both ends are included, which makes 95 characters. Codes from 0x7F up stay out, so a case that
// wants to type one must allow it itself.
CharSet Printable() {
  CharSet set;
  for (int ch = 0x20; ch <= 0x7E; ++ch) set.set(static_cast<std::size_t>(ch));
  return set;
}

CharSet Digits() {
  CharSet set;
  for (int ch = '0'; ch <= '9'; ++ch) set.set(static_cast<std::size_t>(ch));
  return set;
}

// Each letter occurs once, so the visible part tells how far the field has scrolled: a view that
// begins with K begins at position 11.
const std::string kTwenty = "ABCDEFGHIJKLMNOPQRST";

// A field of printable characters at (kColumn, kRow) in kText with kArrow.
InputLineOptions Field(int maxLength, int width) {
  return {.column = kColumn,
          .row = kRow,
          .maxLength = maxLength,
          .width = width,
          .allowedChars = Printable(),
          .textAttr = kText,
          .arrowAttr = kArrow};
}

class InputLineTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Clicks and refusals are counted from the tones the terminal records, so both the program's
    // sound switch and the terminal's speaker have to be on.
    SoundEffects = true;
    terminal.SetSpeaker(true);
    // The letters used in the attribute strings: "attttttttttb" is an arrow, ten text cells and
    // one untouched cell.
    Legend({{'t', kText}, {'a', kArrow}, {'b', kBackground}});
  }

  // Row kRow is filled with "=" in kBackground before a field is created, so that the edge
  // cells it saves are known.
  void PrepareRow() {
    // Cursor, cursor shape and waiting keys would otherwise carry over from the field before,
    // since the table runs all its cases within one test.
    host::Video() = {};
    host::TypeAhead().Clear();
    WriteAt(std::string(80, '='), 1, kRow, kBackground);
  }

  // Tones pile up during a test, so a caller in a loop has to take the difference of two counts.
  int Count(unsigned hz) const {
    return static_cast<int>(std::count(terminal.tones().begin(), terminal.tones().end(), hz));
  }

  // Keys that no edit has read. KeyWaiting is called first, its answer unused, so that keys still
  // at the terminal are in the type-ahead buffer when it is counted.
  int Unread() {
    KeyWaiting();
    return host::TypeAhead().Count();
  }

  // The video state counts columns from 0, the tests from 1.
  int CursorColumn() const { return host::Video().cursorColumn + 1; }
};

// The defaults describe a scrolling field that is left with Esc, so a row names only what differs.
// Designated initialisers must follow the order of the members; moving a member here breaks the
// rows that name it.
struct EditCase {
  const char* what;
  std::string text;
  std::uint8_t maxLength = 20;
  std::uint8_t width = 10;
  bool autoExit = false;
  bool upperCase = false;
  bool digitsOnly = false;
  // Single bytes, one for each character, added to the base set of the row.
  std::string alsoAllowed = "";
  std::vector<host::Keystroke> keys;
  std::string result;
  host::KeyCode endKey = kKeyEsc;
  // Counts refusal sounds, not rejected keys. A character outside the allowed set is dropped in
  // silence, while overwriting behind a full field both replaces a character and refuses.
  int refusals = 0;
  // The cells from the left edge (column 10) to the right edge; empty: not checked.
  std::string cells = "";
  std::string attrs = "";
  int cursorColumn = 0;  // 0: not checked
  // The shape shows the mode: Block for insert, Underline for overwrite.
  host::CursorShape shape = host::CursorShape::Block;
};

TEST_F(InputLineTest, EditingKeys) {
  // With 20 characters in a field for 20, End puts the cursor behind the text but shows it on the
  // last character, at column 20. Left therefore goes to position 19, one cell on the screen, and
  // y typed there replaces the S. Ten times Right reaches position 11, so the view runs from 2 to
  // 11 and both edges show arrows. Behind a text that does not fill its field Del finds nothing;
  // behind a full one it removes the last character.
  const std::vector<EditCase> cases = {
      // A scrolling field of width 10 for 20 characters, holding 20.
      {.what = "End shows the last ten with the cursor on the last character",
       .text = kTwenty,
       .keys = {kKeyEnd, kKeyEsc},
       .result = kTwenty,
       .cells = "\x11KLMNOPQRST=",
       .attrs = "attttttttttb",
       .cursorColumn = 20},
      {.what = "typing into the full field in insert mode only refuses",
       .text = kTwenty,
       .keys = {kKeyEnd, 'x', kKeyEsc},
       .result = kTwenty,
       .refusals = 1,
       .cells = "\x11KLMNOPQRST=",
       .cursorColumn = 20},
      {.what = "overwrite behind the full field replaces the last character and refuses",
       .text = kTwenty,
       .keys = {kKeyEnd, kKeyIns, 'x', kKeyEsc},
       .result = "ABCDEFGHIJKLMNOPQRSx",
       .refusals = 1,
       .cells = "\x11KLMNOPQRSx=",
       .cursorColumn = 20,
       .shape = host::CursorShape::Underline},
      {.what = "Left from behind the full field goes to position 19",
       .text = kTwenty,
       .keys = {kKeyEnd, kKeyLeft, kKeyIns, 'y', kKeyEsc},
       .result = "ABCDEFGHIJKLMNOPQRyT",
       .cells = "\x11KLMNOPQRyT=",
       .cursorColumn = 20,
       .shape = host::CursorShape::Underline},
      {.what = "Left from behind the full field moves one cell",
       .text = kTwenty,
       .keys = {kKeyEnd, kKeyLeft, kKeyEsc},
       .result = kTwenty,
       .cursorColumn = 19},
      {.what = "Home brings the start back with the right arrow",
       .text = kTwenty,
       .keys = {kKeyEnd, kKeyHome, kKeyEsc},
       .result = kTwenty,
       .cells = "=ABCDEFGHIJ\x10",
       .attrs = "btttttttttta",
       .cursorColumn = 11},
      {.what = "Right past the last cell scrolls by one",
       .text = kTwenty,
       .keys = {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
                kKeyRight, kKeyRight, kKeyRight, kKeyEsc},
       .result = kTwenty,
       .cells = "\x11"
                "BCDEFGHIJK\x10",
       .attrs = "atttttttttta",
       .cursorColumn = 20},
      {.what = "a short text in a scrolling field shows no arrows",
       .text = "ABC",
       .keys = {kKeyEnd, kKeyEsc},
       .result = "ABC",
       .cells = "=ABC       =",
       .attrs = "bttttttttttb",
       .cursorColumn = 14},
      {.what = "Right stops behind the last character",
       .text = "ABC",
       .keys = {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, 'x', kKeyEsc},
       .result = "ABCx"},
      {.what = "typing in the middle inserts",
       .text = "ABC",
       .keys = {kKeyRight, 'x', kKeyEsc},
       .result = "AxBC",
       .cursorColumn = 13},
      {.what = "Ins switches to overwrite with the underline cursor",
       .text = "ABC",
       .keys = {kKeyIns, 'x', kKeyEsc},
       .result = "xBC",
       .shape = host::CursorShape::Underline},
      {.what = "Ins twice is insert again",
       .text = "ABC",
       .keys = {kKeyIns, kKeyIns, 'x', kKeyEsc},
       .result = "xABC"},

      // Words: the marker x shows where the cursor went.
      {.what = "word right from the start stops at the second word",
       .text = "abc def",
       .keys = {kKeyCtrlRight, 'x', kKeyEsc},
       .result = "abc xdef"},
      {.what = "word right twice goes behind the text",
       .text = "abc def",
       .keys = {kKeyCtrlRight, kKeyCtrlRight, 'x', kKeyEsc},
       .result = "abc defx"},
      {.what = "word left from behind the text stops at the second word",
       .text = "abc def",
       .keys = {kKeyEnd, kKeyCtrlLeft, 'x', kKeyEsc},
       .result = "abc xdef"},
      {.what = "word left twice goes to the start",
       .text = "abc def",
       .keys = {kKeyEnd, kKeyCtrlLeft, kKeyCtrlLeft, 'x', kKeyEsc},
       .result = "xabc def"},
      {.what = "word left and right on an empty text do nothing",
       .text = "",
       .keys = {kKeyCtrlLeft, kKeyCtrlRight, 'x', kKeyEsc},
       .result = "x"},

      // Cutting and deleting.
      {.what = "Ctrl-T at position 1 empties the text",
       .text = "abc def",
       .keys = {kKeyCtrlT, kKeyEsc},
       .result = ""},
      {.what = "Ctrl-T cuts at the cursor",
       .text = "abc def",
       .keys = {kKeyRight, kKeyRight, kKeyCtrlT, 'x', kKeyEsc},
       .result = "abx"},
      {.what = "Ctrl-Y empties from anywhere and goes to position 1",
       .text = "abc def",
       .keys = {kKeyRight, kKeyRight, kKeyCtrlY, 'x', kKeyEsc},
       .result = "x",
       .cursorColumn = 12},
      {.what = "Backspace at the start refuses",
       .text = "abc",
       .keys = {kKeyBackspace, kKeyEsc},
       .result = "abc",
       .refusals = 1},
      {.what = "Backspace behind the text shortens it",
       .text = "abc",
       .keys = {kKeyEnd, kKeyBackspace, kKeyEsc},
       .result = "ab",
       .cursorColumn = 13},
      {.what = "Backspace in the middle deletes the character before the cursor",
       .text = "abc",
       .keys = {kKeyRight, kKeyRight, kKeyBackspace, kKeyEsc},
       .result = "ac",
       .cursorColumn = 12},
      {.what = "Del deletes the character at the cursor",
       .text = "abc",
       .keys = {kKeyRight, kKeyDel, kKeyEsc},
       .result = "ac",
       .cursorColumn = 12},
      {.what = "Del behind the text does nothing",
       .text = "abc",
       .keys = {kKeyEnd, kKeyDel, kKeyEsc},
       .result = "abc"},

      // A full field that does not scroll.
      {.what = "a full field refuses typing in insert mode",
       .text = "0123456789",
       .maxLength = 10,
       .keys = {kKeyHome, 'x', kKeyEsc},
       .result = "0123456789",
       .refusals = 1},
      {.what = "a full field in overwrite mode replaces at the cursor",
       .text = "0123456789",
       .maxLength = 10,
       .keys = {kKeyIns, 'x', 'y', kKeyEsc},
       .result = "xy23456789",
       .shape = host::CursorShape::Underline},
      {.what = "a full field in overwrite mode replaces the last character behind it",
       .text = "0123456789",
       .maxLength = 10,
       .keys = {kKeyEnd, kKeyIns, 'x', 'y', kKeyEsc},
       .result = "012345678y",
       .refusals = 2,
       .cells = "=012345678y=",
       .attrs = "bttttttttttb",
       .cursorColumn = 20,
       .shape = host::CursorShape::Underline},
      {.what = "Del behind a full field deletes the last character",
       .text = "0123456789",
       .maxLength = 10,
       .keys = {kKeyEnd, kKeyDel, kKeyEsc},
       .result = "012345678",
       .cursorColumn = 20},
      {.what = "Backspace behind a full field deletes the last character",
       .text = "0123456789",
       .maxLength = 10,
       .keys = {kKeyEnd, kKeyBackspace, 'x', kKeyEsc},
       .result = "012345678x"},

      // The flags and the allowed set.
      {.what = "typing the last allowed character ends with Enter",
       .text = "",
       .maxLength = 3,
       .width = 3,
       .autoExit = true,
       .keys = {'a', 'b', 'c'},
       .result = "abc",
       .endKey = kKeyEnter},
      {.what = "upper case changes only the letters a to z",
       .text = "",
       .upperCase = true,
       .keys = {'a', '1', '-', 'z', '~', kKeyEsc},
       .result = "A1-Z~"},
      {.what = "characters outside the allowed set are ignored without a sound",
       .text = "",
       .digitsOnly = true,
       .keys = {'a', '1', ' ', '2', kKeyEsc},
       .result = "12"},
      // Å is 143, the key code of Shift-Tab: typed, it is a character like any other.
      {.what = "typed characters beyond ASCII outside the allowed set are ignored",
       .text = "",
       .keys = {'a', Typed(0x84), 'b', Typed(0x8F), Typed(0xE1), kKeyEsc},
       .result = "ab"},
      {.what = "typed characters beyond ASCII in the allowed set are typed",
       .text = "",
       .alsoAllowed = "\x8F\x84",
       .keys = {'a', Typed(0x8F), Typed(0x84), Typed(0xE1), kKeyEsc},
       .result = "a\x8F\x84"},
      {.what = "Enter ends the edit",
       .text = "abc",
       .keys = {kKeyEnter},
       .result = "abc",
       .endKey = kKeyEnter},
      {.what = "Tab ends the edit",
       .text = "abc",
       .keys = {kKeyTab},
       .result = "abc",
       .endKey = kKeyTab},

      // A maximum length below the width becomes the width: no scrolling, edges untouched.
      {.what = "a maximum length below the width is the width",
       .text = "",
       .maxLength = 5,
       .width = 10,
       .keys = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'x', kKeyEsc},
       .result = "0123456789",
       .refusals = 1,
       .cells = "=0123456789=",
       .attrs = "bttttttttttb",
       .cursorColumn = 20},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareRow();
    const int refusalsBefore = Count(kRefuseHz);
    const int clicksBefore = Count(kClickHz);
    // Declared outside the inner block, whose end destroys the field. The cells and the cursor are
    // checked inside it, before the edge cells are put back and the cursor is parked.
    host::KeyCode key = 0;
    {
      CharSet allowed = c.digitsOnly ? Digits() : Printable();
      // Where char is signed, 0x8F is negative and would turn into a huge index without the cast.
      for (const char ch : c.alsoAllowed) allowed.set(static_cast<unsigned char>(ch));
      InputLine field(c.text, {.column = kColumn,
                               .row = kRow,
                               .maxLength = c.maxLength,
                               .width = c.width,
                               .allowedChars = allowed,
                               .autoExit = c.autoExit,
                               .upperCase = c.upperCase,
                               .textAttr = kText,
                               .arrowAttr = kArrow});
      field.Draw();
      // All keys are queued before Edit starts. The last key of a row has to end the edit, either
      // by itself or by filling a field with autoExit; without such a key Edit would go on
      // waiting.
      terminal.Type(c.keys);
      field.Edit(key);
      EXPECT_EQ(field.GetText(), c.result);
      if (!c.cells.empty()) ExpectRegion(kColumn - 1, kRow, {c.cells}, {c.attrs});
      if (c.cursorColumn != 0) {
        EXPECT_EQ(CursorColumn(), c.cursorColumn);
        EXPECT_EQ(host::Video().cursorRow + 1, kRow);
      }
      EXPECT_EQ(host::Video().cursorShape, c.shape);
    }
    EXPECT_EQ(key, c.endKey);
    EXPECT_EQ(Unread(), 0) << "the edit ended before its last key";
    // The expected tones can be worked out from the row: End, x and Esc with one refusal give one
    // tone of 850 Hz and four of 800 Hz, and four less one refusal is the three keys.
    EXPECT_EQ(Count(kRefuseHz) - refusalsBefore, c.refusals);
    // Every key read clicks; the refusal's sweep ends on the click's first tone.
    EXPECT_EQ(Count(kClickHz) - clicksBefore - c.refusals, static_cast<int>(c.keys.size()));
  }
}

// Edit hands such a key back through its reference argument and leaves text and cursor as the
// earlier keys left them: Right has moved the cursor to column 12, and there it stays.
TEST_F(InputLineTest, KeysTheFieldDoesNotHandleEndTheEditUnchanged) {
  const std::vector<host::KeyCode> keys = {kKeyShiftTab, kKeyCtrlHome, kKeyCtrlEnd, kKeyF1,
                                           kKeyF10,      kKeyUp,       kKeyDown,    kKeyPgUp,
                                           kKeyPgDn,     kKeyEsc};
  for (const host::KeyCode end : keys) {
    SCOPED_TRACE(static_cast<int>(end));
    PrepareRow();
    InputLine field("abc def", Field(20, 10));
    field.Draw();
    // The key after the one that ends the edit stays waiting.
    terminal.Type({kKeyRight, end, 'x'});
    host::KeyCode key = 0;
    field.Edit(key);
    EXPECT_EQ(key, end);
    EXPECT_EQ(field.GetText(), "abc def");
    EXPECT_EQ(CursorColumn(), kColumn + 1);
    EXPECT_EQ(Unread(), 1);
  }
}

// Eight letters fill the field, and the eighth ends the edit as if Enter had been pressed. The
// surplus x and y must stay waiting for whoever reads keys next, hence the count of 2.
TEST_F(InputLineTest, AutoExitEndsWithoutAFurtherKey) {
  PrepareRow();
  InputLineOptions options = Field(8, 8);
  options.autoExit = options.upperCase = true;
  InputLine field("", options);
  field.Draw();
  terminal.Type({'k', 'a', 'v', 'e', 'l', 'l', 'a', 's', 'x', 'y'});
  host::KeyCode key = 0;
  field.Edit(key);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(field.GetText(), "KAVELLAS");
  EXPECT_EQ(Unread(), 2);
  // Behind the full field the cursor stands on its last character.
  EXPECT_EQ(CursorColumn(), kColumn + 7);
}

// The first edit switches to overwrite and jumps to position 5, and both must survive the Tab. The
// x of the second edit then replaces the d. A field that started afresh would insert at the front
// and give "xabc def".
TEST_F(InputLineTest, TheFieldKeepsItsStateBetweenEdits) {
  PrepareRow();
  InputLine field("abc def", Field(20, 10));
  field.Draw();
  terminal.Type({kKeyIns, kKeyCtrlRight, kKeyTab});
  host::KeyCode key = 0;
  field.Edit(key);
  terminal.Type({'x', kKeyTab});
  field.Edit(key);
  EXPECT_EQ(field.GetText(), "abc xef");
  EXPECT_EQ(host::Video().cursorShape, host::CursorShape::Underline);
}

TEST_F(InputLineTest, LongTextsAreCutToTheMaximumLength) {
  PrepareRow();
  InputLine field(std::string(300, 'a'), Field(20, 10));
  EXPECT_EQ(field.GetText(), std::string(20, 'a'));
  // Of these 25 characters the first 20 are kept; SetText applies the same limit as the
  // constructor.
  field.SetText("0123456789012345678901234");
  EXPECT_EQ(field.GetText(), "01234567890123456789");
  // SetText does not redraw; the next Draw shows the start with the cursor on position 1.
  ExpectRegion(kColumn - 1, kRow, {"============"});
  field.Draw();
  ExpectRegion(kColumn - 1, kRow, {"=0123456789\x10"}, {"btttttttttta"});
  EXPECT_EQ(CursorColumn(), kColumn);

  InputLineOptions narrowOptions = Field(255, 10);
  // The first field is still alive and has its edge cells in row 5, so the second one is put in
  // another row.
  narrowOptions.row = 7;
  InputLine narrow(std::string(300, 'b'), narrowOptions);
  EXPECT_EQ(narrow.GetText(), std::string(255, 'b'));
  narrow.Draw();
  // The position behind 255 characters is 256, one more than a byte can hold. If it wrapped round
  // to 0, z would not land on the last character.
  terminal.Type({kKeyEnd, kKeyIns, 'z', kKeyEsc});
  host::KeyCode key = 0;
  narrow.Edit(key);
  // Position 256 stands behind the 255th character.
  EXPECT_EQ(narrow.GetText(), std::string(254, 'b') + "z");
  EXPECT_EQ(CursorColumn(), kColumn + 9);
}

TEST_F(InputLineTest, DonePutsTheEdgeCellsBackAndParksTheCursor) {
  PrepareRow();
  {
    // The inner block ends the field's life, and the checks after it see what the destruction
    // left.
    InputLine field(kTwenty, Field(20, 10));
    field.Draw();
    terminal.Type({kKeyRight, kKeyEnd, kKeyEsc});
    host::KeyCode key = 0;
    field.Edit(key);
    ExpectRegion(kColumn - 1, kRow, {"\x11KLMNOPQRST="}, {"attttttttttb"});
    // A window drawn over the edge meanwhile does not matter: the saved cells come back.
    PutCell('#', kColumn + 10, kRow, 0x07);
  }
  // Both edges hold "=" in the background attribute again, though the left one held an arrow and
  // the right one a "#". The text cells are not cleared: K to T remain visible.
  ExpectRegion(kColumn - 1, kRow, {"=KLMNOPQRST="}, {"bttttttttttb"});
  // Both coordinates at 255 put the cursor off the screen, where the 80 columns do not reach.
  EXPECT_EQ(host::Video().cursorColumn, 255);
  EXPECT_EQ(host::Video().cursorRow, 255);
}

TEST_F(InputLineTest, ANonScrollingFieldNeverTouchesItsNeighbours) {
  PrepareRow();
  // With width 8 the field covers columns 11 to 18, so its neighbours are columns 10 and 19.
  PutCell('[', kColumn - 1, kRow, 0x07);
  PutCell(']', kColumn + 8, kRow, 0x07);
  {
    InputLine field("abc", Field(8, 8));
    field.Draw();
    // Drawn after the field was created. If the field had saved its neighbours and put them back
    // at the end, "[" would return here in place of "<".
    PutCell('<', kColumn - 1, kRow, 0x07);
    terminal.Type({kKeyEnd, 'x', kKeyEsc});
    host::KeyCode key = 0;
    field.Edit(key);
  }
  ExpectRegion(kColumn - 1, kRow, {"<abcx    ]"});
}

constexpr std::uint16_t kIdleEveryMs = 50;

// An Idle that counts its calls and stamps the virtual time, as a clock display would.
class CountingLine : public InputLine {
 public:
  CountingLine(const std::string& text, const InputLineOptions& options)
      : InputLine(text, options) {
    // Sets the interval before any edit starts; Edit then calls the override below while it waits
    // for a key.
    CallIdleEvery(kIdleEveryMs);
  }
  void Idle() override {
    ++calls;
    // The virtual clock, not the real one, so the timing checks do not depend on how fast the
    // machine is.
    lastCallMs = host::TheClock().NowMs();
  }
  int calls = 0;
  std::uint64_t lastCallMs = 0;
};

TEST_F(InputLineTest, IdleRunsBetweenBoundedWaitsUntilAKeyComes) {
  PrepareRow();
  CountingLine field("", Field(10, 10));
  field.Draw();
  const std::uint64_t start = clock.NowMs();
  // Comes halfway and does not end the edit, so the test also covers that the idle calls go on
  // after a key has interrupted a wait.
  TypeAt(500, {'a'});
  TypeAt(1000, {kKeyEnter});
  host::KeyCode key = 0;
  field.Edit(key);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(field.GetText(), "a");
  // Each wait between calls blocks for a key up to kIdleEveryMs of the clock: the loop never
  // spins, and a key ends the wait at once.
  EXPECT_GE(field.calls, 1000 / kIdleEveryMs - 2);
  // One call every 50 ms over 1000 ms makes 20, and the margin of 2 accepts 18 to 22. A loop that
  // called Idle without waiting would go far beyond that.
  EXPECT_LE(field.calls, 1000 / kIdleEveryMs + 2);
  // The last call must fall within the final interval, at 950 ms or later. This fails if the calls
  // stop early, for example once the a has been typed.
  EXPECT_GE(field.lastCallMs, start + 1000 - kIdleEveryMs);
}

}  // namespace

/*
 * Drives SetupDialog with scripted keystrokes and checks what it shows, what it leaves in the
 * global configuration record and what it writes to disk. The fixture gives a test its own program
 * directory and a fresh record; the test then changes the record, hands RunSetup its key steps and
 * reads the kept screens through Before(n), the screen as it stood before step n. The last step
 * has to close the dialog, by Esc or by F10 and the answers to the boxes that follow. Expected
 * records are built byte by byte in ImageOf, apart from the record's own type, so a moved field
 * shows as a differing offset.
 */
#include "dialogs/setup_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/line_settings.h"
#include "host/command_line.h"
#include "host/files.h"
#include "host/key_codes.h"
#include "host/text_memory.h"
#include "screen/colour_scheme.h"
#include "screen/windows.h"
#include "tests/support/help_chain.h"
#include "tests/support/key_script.h"
#include "tests/support/line_settings_print.h"
#include "tests/support/screen_fixture.h"

using namespace host::key_codes;

namespace {

namespace fs = std::filesystem;

using Steps = std::vector<std::vector<host::Keystroke>>;

// Turns each character into the key of the same code, so the texts passed in are kept to plain
// ASCII.
std::vector<host::Keystroke> Keys(const std::string& text) {
  std::vector<host::Keystroke> keys;
  for (const char c : text) keys.push_back(static_cast<host::KeyCode>(c));
  return keys;
}

// Flattens the parts into one step, so that single keys and typed text can be mixed without a new
// entry in Before's numbering.
std::vector<host::Keystroke> Join(std::vector<std::vector<host::Keystroke>> parts) {
  std::vector<host::Keystroke> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// From the path field, where the dialog opens, four Tabs pass the filename, the model and the
// serial number and land on the serial ports.
const std::vector<host::Keystroke> kTabs4 = {kKeyTab, kKeyTab, kKeyTab, kKeyTab};

// Copies the object's memory as it stands, including bytes past the texts' lengths and the check
// byte, which a comparison field by field would miss. The copy does not follow later changes to
// the record.
std::vector<std::uint8_t> BytesOf(const ConfigRecord& record) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return std::vector<std::uint8_t>(bytes, bytes + kConfigRecordSize);
}

// The record F10 builds: zeros, the signature and version 266, then the dialog's values.
struct Values {
  const char* path = "/dumps";
  const char* filename = "KAVELLA";
  const char* model = "ER-";
  const char* serialNumber = "";
  std::uint8_t port = 1;
  std::uint8_t baud = 1;
  std::uint8_t parity = 2;
  std::uint8_t wordLength = 1;
  std::uint8_t stopBits = 1;
};

// Builds the expected 150 bytes from literal offsets. The check byte at 149 stays zero, because
// F10 alone does not compute it; a test that saves fills it in.
std::vector<std::uint8_t> ImageOf(const Values& values) {
  std::vector<std::uint8_t> image(kConfigRecordSize, 0);
  // The signature is 31 characters long and fills bytes 0 to 30, so the version follows at 31.
  const std::string signature = "\r\nKavella Configuration File\r\n\x1A";
  std::copy(signature.begin(), signature.end(), image.begin());
  // The version is stored low byte first: 0x0A + 0x01 * 256 = 266.
  image[31] = 0x0A;
  image[32] = 0x01;
  // Writes a length byte and then the characters, leaving the rest of the slot zero. The next
  // offset bounds the text: a path at 33 has its characters from 34 and room for 79 before the
  // filename's length byte at 113; the filename has room for 8, the model and the serial number
  // for 10 each.
  auto put = [&image](std::size_t offset, const std::string& text) {
    image[offset] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), image.begin() + static_cast<long>(offset) + 1);
  };
  put(33, values.path);
  put(113, values.filename);
  put(122, values.model);
  put(133, values.serialNumber);
  image[144] = values.port;
  image[145] = values.baud;
  image[146] = values.parity;
  image[147] = values.wordLength;
  image[148] = values.stopBits;
  return image;
}

// Compares byte by byte so that a failure lists the offsets that differ, which can be looked up in
// ImageOf. The casts make the bytes print as numbers instead of characters.
void ExpectImage(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& wanted) {
  // Unequal sizes end this function before the loop could index past the shorter vector; the
  // calling test itself goes on.
  ASSERT_EQ(actual.size(), wanted.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(static_cast<int>(actual[i]), static_cast<int>(wanted[i])) << "byte " << i;
  }
}

class SetupDialogTest : public ScreenTest {
 protected:
  // The process id and the test's name keep tests that run in parallel out of each other's
  // directories, and the removal clears what an aborted run with the same id left. The record is
  // global and outlives a test, so it is reset here; the fixed path makes the screens and images
  // independent of the machine.
  void SetUp() override {
    ScreenTest::SetUp();
    directory_ = fs::temp_directory_path() /
                 ("kavella-setup-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    host::OverrideProgramDirectory(directory_.string());
    Configuration() = DefaultConfigRecord();
    Configuration().dumpPath.Set("/dumps");
  }
  // Undoes SetUp in reverse order, so the program directory no longer points at the test's
  // directory when that is deleted.
  void TearDown() override {
    host::OverrideProgramDirectory("");
    fs::remove_all(directory_);
    ScreenTest::TearDown();
  }

  // Runs the dialog on keys in steps, one step before each box that waits, and keeps the
  // screens it went through. A step longer than the type-ahead buffer is typed as several, so
  // that none of its keys is dropped (Before then counts the steps as typed).
  std::unique_ptr<KeyScript> RunSetup(const Steps& steps) {
    Steps typed;
    for (const auto& step : steps) {
      // The test for zero lets an empty step through once; without it the step would vanish and
      // the later ones would move down a number. A step of exactly kCapacity keys stays whole, and
      // one key more makes two steps.
      for (std::size_t at = 0; at == 0 || at < step.size(); at += host::KeyQueue::kCapacity) {
        const std::size_t end = std::min(step.size(), at + host::KeyQueue::kCapacity);
        typed.emplace_back(step.begin() + static_cast<long>(at),
                           step.begin() + static_cast<long>(end));
      }
    }
    // The script has to exist before SetupDialog is called, since that call returns only when the
    // keys have closed the dialog. The script is handed back because it holds the kept screens.
    auto script = std::make_unique<KeyScript>(clock, terminal, std::move(typed));
    SetupDialog();
    // Whatever way the dialog was left, it must have closed its own window and the boxes above it.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(WindowStackSize(), 0u);
    return script;
  }

  fs::path File() const { return directory_ / "KAVELLA.CFG"; }
  // A file that cannot be opened gives an empty vector and no error, so a caller that needs the
  // file checks the size first.
  std::vector<std::uint8_t> ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // The text of a message box on a kept screen: the cells of row 11 in the message attribute.
  static std::string MessageOn(const host::TextMemory& screen) {
    std::string message;
    for (int col = 1; col <= host::kColumns; ++col) {
      // Selecting by attribute drops the box's frame and the dialog cells to its left and right,
      // which share the row.
      if (AttrOf(screen, col, 11) == Scheme.MessageText) message += TextOf(screen, col, 11, 1);
    }
    return message;
  }

  fs::path directory_;
};

// The record is given values away from the defaults in each cluster, so that a dialog ignoring the
// configuration would put its marks in the wrong rows: port 3 belongs in row 7 + 2 = 9 and baud
// index 5 in row 13 + 4 = 17.
TEST_F(SetupDialogTest, ShowsEveryFieldLabelAndClusterAtItsPlace) {
  ConfigRecord& config = Configuration();
  config.dumpPath.Set("/srv/Dumps");
  config.defaultSerialNumber.Set("12X");
  config.serialPort = 3;
  config.baudRateIndex = 5;
  config.parityIndex = 1;
  config.wordLengthIndex = 2;
  config.stopBits = 2;
  auto script = RunSetup({{kKeyEsc}});
  const host::TextMemory& screen = script->Before(0);

  // The top border spans columns 9 to 72: a corner, 40 double lines, the 7 characters of the
  // title, 15 double lines and a corner. The title therefore starts at column 9 + 41 = 50, where
  // its attribute is checked.
  EXPECT_EQ(TextOf(screen, 9, 1, 64),
            "\xC9" + std::string(40, '\xCD') + " Setup " + std::string(15, '\xCD') + "\xBB");
  EXPECT_EQ(AttrOf(screen, 50, 1), Scheme.DialogTitle);
  // The text starts at column 10 with nine blanks, which puts F10 at column 19 and the U of Update
  // at column 23, the two cells whose attributes are checked below.
  EXPECT_EQ(TextOf(screen, 10, 20, 62),
            "         F10 Update configuration          Esc Cancel         ");
  EXPECT_EQ(AttrOf(screen, 19, 20), Scheme.DialogKeysHotKey);
  EXPECT_EQ(AttrOf(screen, 23, 20), Scheme.DialogKeysText);

  struct Place {
    int column;
    int row;
    const char* text;
    std::uint8_t attr;
  };
  // A sample of cells from each section, with marked and unmarked buttons among them, rather than
  // the whole window.
  const std::vector<Place> places = {
      {14, 3, "Dump file path ", Scheme.DialogLabel},
      {14, 4, "/srv/Dumps ", Scheme.FieldText},
      {14, 7, "Dump filename", Scheme.DialogLabel},
      {14, 8, "KAVELLA", Scheme.FieldText},
      {22, 8, ".DMP", Scheme.FieldText},
      {14, 11, "ECR model", Scheme.DialogLabel},
      {14, 12, "ER-       ", Scheme.FieldText},
      {14, 15, "Serial number", Scheme.DialogLabel},
      {14, 16, "12X       ", Scheme.FieldText},
      {34, 6, "Serial port", Scheme.DialogLabel},
      {34, 7, " ( ) ", Scheme.RadioButton},
      {39, 7, " COM1 ", Scheme.RadioItem},
      {34, 9, " (\x07) ", Scheme.RadioButton},
      {39, 10, " COM4 ", Scheme.RadioItem},
      {34, 12, "Baud rate", Scheme.DialogLabel},
      {39, 13, " 9600 ", Scheme.RadioItem},
      {34, 17, " (\x07) ", Scheme.RadioButton},
      {39, 17, "  600 ", Scheme.RadioItem},
      {55, 6, "Parity", Scheme.DialogLabel},
      {55, 7, " (\x07) ", Scheme.RadioButton},
      {60, 7, " None ", Scheme.RadioItem},
      {60, 9, " Even ", Scheme.RadioItem},
      {55, 11, "Word length", Scheme.DialogLabel},
      {55, 13, " (\x07) ", Scheme.RadioButton},
      {60, 13, " 8 bits ", Scheme.RadioItem},
      {55, 15, "Stop bits", Scheme.DialogLabel},
      {55, 16, " ( ) ", Scheme.RadioButton},
      {55, 17, " (\x07) ", Scheme.RadioButton},
      {60, 17, " 2 bits ", Scheme.RadioItem},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.text);
    const int length = static_cast<int>(std::strlen(place.text));
    EXPECT_EQ(TextOf(screen, place.column, place.row, length), place.text);
    // The brackets' cell between the parentheses holds the mark in its own attribute.
    const int attrColumn = place.attr == Scheme.RadioButton ? place.column + 1 : place.column;
    EXPECT_EQ(AttrOf(screen, attrColumn, place.row), place.attr);
  }
  // The button's five cells start at column 34 with a blank and a parenthesis, so the mark is at
  // 36; row 9 is COM3, the configured port.
  EXPECT_EQ(AttrOf(screen, 36, 9), Scheme.RadioMark);
  // The hot characters: the last digit of the ports, the first of the speeds but " 600"'s 6.
  EXPECT_EQ(AttrOf(screen, 43, 7), Scheme.RadioItemHotKey);
  // Item texts start at column 39 with a blank, so the 9 of 9600 is at 40. The 600 has two blanks
  // before it, which moves its 6 to 41.
  EXPECT_EQ(AttrOf(screen, 40, 13), Scheme.RadioItemHotKey);
  EXPECT_EQ(AttrOf(screen, 41, 17), Scheme.RadioItemHotKey);
  EXPECT_EQ(TextOf(screen, 11, 25, 49), "The pathname to where the dump files are located.");
  // Every mark stands where the configuration's values put it, and nowhere else.
  int marks = 0;
  // Five clusters with one selection each make five marks. The whole screen is counted, so a
  // second mark left in a cluster is found even where the list above does not look.
  for (const host::Cell& cell : screen.cells) marks += cell.ch == 7 ? 1 : 0;
  EXPECT_EQ(marks, 5);
  // Esc changes nothing, and the window is gone (the status line is the caller's to rewrite).
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Configuration().serialPort, 3);
}

// Answering No holds back the file, not the change: the rebuilt record stays in memory as the
// configuration in use.
TEST_F(SetupDialogTest, F10RebuildsTheWholeRecordAndNoWritesNothing) {
  ConfigRecord& config = Configuration();
  // A record as a foreign file may leave it: another signature and version, bytes past the
  // texts' lengths, a check byte.
  config.signature[4] = 'x';
  // Together with the altered signature this shows that the header is written anew and not carried
  // over; the image expects version 266 again.
  config.version = {0xFF, 0x7F};
  config.dumpPath.chars[60] = 'Z';
  config.defaultEcrModel.chars[9] = 'Q';
  // Expected to end as zero, since the rebuild clears the byte and no save follows to compute it.
  config.checkByte = 0x55;
  auto script = RunSetup({{kKeyF10}, {'N'}});
  EXPECT_EQ(MessageOn(script->Before(1)), "Save the new setup configuration to disk?");
  ExpectImage(BytesOf(Configuration()), ImageOf({}));
  EXPECT_FALSE(fs::exists(File()));
}

// Ctrl-End goes to the stop bits, where 2 selects two; Shift-Tab steps back to the word length,
// where 8 selects 8 bits. Y then answers the question and Enter closes the box that reports the
// save.
TEST_F(SetupDialogTest, F10AndYesSavesTheImageBesideTheProgram) {
  auto script = RunSetup(
      {Join({{kKeyCtrlEnd}, Keys("2"), {kKeyShiftTab}, Keys("8"), {kKeyF10}}), {'Y'}, {kKeyEnter}});
  const Values values{.wordLength = 2, .stopBits = 2};
  ExpectImage(BytesOf(Configuration()), [&] {
    std::vector<std::uint8_t> image = ImageOf(values);
    // The check byte is computed over the 149 bytes before it, so it has to be set last. The
    // record in memory is expected to hold it too, not just the file.
    image[149] = CheckByte(image.data(), 149);
    return image;
  }());
  const std::vector<std::uint8_t> saved = ReadFile();
  ASSERT_EQ(saved.size(), 150u);
  // Tests the check byte without calling CheckByte: the 8-bit sum of the whole file wraps to zero.
  // If the first 149 bytes added up to 0x30, the last would have to be 0xD0.
  std::uint8_t sum = 0;
  for (const std::uint8_t byte : saved) sum = static_cast<std::uint8_t>(sum + byte);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(saved, BytesOf(Configuration()));
  const std::string message = MessageOn(script->Before(2));
  // The directory between the two ends varies from run to run, so only the fixed start of 23
  // characters and the file's name are compared.
  EXPECT_EQ(message.substr(0, 23), "Configuration saved to ");
  EXPECT_EQ(message.substr(message.size() - 11), "KAVELLA.CFG");
}

TEST_F(SetupDialogTest, AFailedSaveKeepsTheNewValuesAndThePreviousFile) {
  // All zeros cannot be mistaken for a record the dialog built, which would carry the signature,
  // so any overwriting shows.
  const std::vector<std::uint8_t> previous(150, 0);
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the dialog tries to replace them.
  std::ofstream(File(), std::ios::binary)
      .write(reinterpret_cast<const char*>(previous.data()), 150);
  // The replacement cannot be written: its place beside the file is taken by a directory.
  fs::create_directory(File().string() + ".NEW");
  // The lower-case y must be taken as Yes as well: the error message before step 2 appears only if
  // a save was attempted.
  auto script = RunSetup({Join({kTabs4, Keys("3"), {kKeyF10}}), {'y'}, {kKeyEnter}});
  EXPECT_EQ(MessageOn(script->Before(2)), "Error saving configuration to disk");
  EXPECT_EQ(ReadFile(), previous);
  EXPECT_EQ(Configuration().serialPort, 3);
}

TEST_F(SetupDialogTest, EscAfterChangingEveryFieldChangesNothing) {
  ConfigRecord& config = Configuration();
  // The check byte, and the character past the path's length, would both be cleared by a rebuild.
  // They reveal an Esc that rebuilds the record even when it puts the old values back.
  config.checkByte = 0x21;
  config.dumpPath.chars[70] = 'Z';
  const std::vector<std::uint8_t> before = BytesOf(config);
  // Passes through all nine sections in Tab order and changes each: the four texts, then COM4,
  // 2400, Even, 8 bits and 2 stop bits.
  RunSetup({Join({{kKeyCtrlY},
                  Keys("/other"),
                  {kKeyTab, kKeyCtrlY},
                  Keys("NEW"),
                  {kKeyTab},
                  Keys("M"),
                  {kKeyTab},
                  Keys("99"),
                  {kKeyTab},
                  Keys("4"),
                  {kKeyTab},
                  Keys("2"),
                  {kKeyTab},
                  Keys("e"),
                  {kKeyTab},
                  Keys("8"),
                  {kKeyTab},
                  Keys("2"),
                  {kKeyEsc}})});
  ExpectImage(BytesOf(Configuration()), before);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SetupDialogTest, KeysInTheClustersSetTheLineValues) {
  // Only the fields that differ from the defaults are named in stored; the whole image is
  // compared, so a key that also changed some other section fails the case.
  struct Case {
    const char* name;
    std::vector<host::Keystroke> keys;
    Values stored;
  };
  // In the Enter case the focus starts on 9600, the selected rate: two Downs reach 2400 and Enter
  // selects it, one more Down reaches 1200 and Enter selects that, giving index 4. Had Enter left
  // the section, the last two keys would have acted elsewhere. The same key 4 means 4800 among the
  // rates and COM4 among the ports, so hot keys belong to the focused section.
  const std::vector<Case> cases = {
      {.name = "the arrows and Tab move the focus only",
       .keys = Join({kTabs4, {kKeyDown, kKeyDown, kKeyTab, kKeyDown, kKeyTab, kKeyUp}}),
       .stored = {}},
      {.name = "Enter selects the focused baud rate and stays in the section",
       .keys = Join({kTabs4, {kKeyTab, kKeyDown, kKeyDown, kKeyEnter, kKeyDown, kKeyEnter}}),
       .stored = {.baud = 4}},
      {.name = "hot key 4 selects 4800",
       .keys = Join({kTabs4, {kKeyTab}, Keys("4")}),
       .stored = {.baud = 2}},
      {.name = "the blank-led 600 has the hot key 6",
       .keys = Join({kTabs4, {kKeyTab}, Keys("6")}),
       .stored = {.baud = 5}},
      {.name = "hot key 4 in the ports selects COM4",
       .keys = Join({kTabs4, Keys("4")}),
       .stored = {.port = 4}},
      {.name = "parity by its letter in lower case",
       .keys = Join({kTabs4, {kKeyTab, kKeyTab}, Keys("n")}),
       .stored = {.parity = 1}},
      {.name = "Ctrl-End reaches the stop bits",
       .keys = Join({{kKeyCtrlEnd}, Keys("2")}),
       .stored = {.stopBits = 2}},
      {.name = "Shift-Tab from the path wraps to the stop bits",
       .keys = Join({{kKeyShiftTab}, Keys("2")}),
       .stored = {.stopBits = 2}},
      {.name = "Tab from the stop bits wraps to the path",
       .keys = Join({{kKeyCtrlEnd, kKeyTab, kKeyCtrlY}, Keys("/q")}),
       .stored = {.path = "/q"}},
      {.name = "Ctrl-Home goes back to the path",
       .keys = Join({{kKeyCtrlEnd, kKeyCtrlHome, kKeyCtrlY}, Keys("/r")}),
       .stored = {.path = "/r"}},
      {.name = "Enter in the path field goes on editing it",
       .keys = Join({{kKeyEnter, kKeyCtrlY}, Keys("/s")}),
       .stored = {.path = "/s"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The record is reset for each case because F10 keeps the new values in memory even when the
    // save is declined; a case would otherwise start from the one before it.
    Configuration() = DefaultConfigRecord();
    Configuration().dumpPath.Set("/dumps");
    RunSetup({Join({row.keys, {kKeyF10}}), {'N'}});
    ExpectImage(BytesOf(Configuration()), ImageOf(row.stored));
  }
}

// Each button's label, read off the screen beside the mark, against the line that the
// selection gives the driver: a label that was swapped with another (Odd for Even), or a
// button that moved, shows here.
TEST_F(SetupDialogTest, EachButtonsLabelNamesTheLineItSets) {
  using host::Parity;
  // The line holds the port and then the speed, the data bits, the parity and the stop bits.
  // Members outside the button's own cluster stay at the defaults: port 1, 9600, 7, Odd, 1.
  struct Button {
    const char* label;
    ConfiguredLine line;
  };
  struct Cluster {
    std::vector<host::Keystroke> reach;  // from the path field
    int markColumn;                      // the mark's, on the screen
    int firstRow;
    int labelWidth;  // of the label's text, which starts four columns right of the mark
    std::vector<Button> buttons;
  };
  // Buttons are listed from top to bottom as on the screen, because a button's position in the
  // list is the number of Downs that reach it.
  const Cluster clusters[] = {
      {.reach = kTabs4,
       .markColumn = 36,
       .firstRow = 7,
       .labelWidth = 4,
       .buttons = {{"COM1", {1, {9600, 7, Parity::Odd, 1}}},
                   {"COM2", {2, {9600, 7, Parity::Odd, 1}}},
                   {"COM3", {3, {9600, 7, Parity::Odd, 1}}},
                   {"COM4", {4, {9600, 7, Parity::Odd, 1}}}}},
      {.reach = Join({kTabs4, {kKeyTab}}),
       .markColumn = 36,
       .firstRow = 13,
       .labelWidth = 4,
       .buttons = {{"9600", {1, {9600, 7, Parity::Odd, 1}}},
                   {"4800", {1, {4800, 7, Parity::Odd, 1}}},
                   {"2400", {1, {2400, 7, Parity::Odd, 1}}},
                   {"1200", {1, {1200, 7, Parity::Odd, 1}}},
                   {" 600", {1, {600, 7, Parity::Odd, 1}}}}},
      {.reach = Join({kTabs4, {kKeyTab, kKeyTab}}),
       .markColumn = 57,
       .firstRow = 7,
       .labelWidth = 4,
       .buttons = {{"None", {1, {9600, 7, Parity::None, 1}}},
                   {"Odd ", {1, {9600, 7, Parity::Odd, 1}}},
                   {"Even", {1, {9600, 7, Parity::Even, 1}}}}},
      {.reach = Join({kTabs4, {kKeyTab, kKeyTab, kKeyTab}}),
       .markColumn = 57,
       .firstRow = 12,
       .labelWidth = 6,
       .buttons = {{"7 bits", {1, {9600, 7, Parity::Odd, 1}}},
                   {"8 bits", {1, {9600, 8, Parity::Odd, 1}}}}},
      {.reach = {kKeyCtrlEnd},
       .markColumn = 57,
       .firstRow = 16,
       .labelWidth = 6,
       .buttons = {{"1 bit ", {1, {9600, 7, Parity::Odd, 1}}},
                   {"2 bits", {1, {9600, 7, Parity::Odd, 2}}}}},
  };
  for (const Cluster& cluster : clusters) {
    for (std::size_t n = 0; n < cluster.buttons.size(); ++n) {
      const Button& button = cluster.buttons[n];
      SCOPED_TRACE(button.label);
      Configuration() = DefaultConfigRecord();
      // The focus enters a cluster on its selected button, which for parity is the second, so Home
      // is needed before counting. Even is then Home, Down, Down.
      std::vector<host::Keystroke> select = Join({cluster.reach, {kKeyHome}});
      select.insert(select.end(), n, kKeyDown);
      // Enter and F10 are separate steps so that Before(1) shows the selection already made and
      // the dialog still open. The first step has to fit the type-ahead buffer, or RunSetup would
      // split it and shift that number.
      auto script = RunSetup({Join({select, {kKeyEnter}}), {kKeyF10}, {'N'}});
      const host::TextMemory& screen = script->Before(1);
      // Rows count from 1, so zero stands for no mark found. The row is searched for and not
      // derived from n, so the label is read from the button that was really marked.
      int marked = 0;
      for (int row = cluster.firstRow;
           row < cluster.firstRow + static_cast<int>(cluster.buttons.size()); ++row) {
        if (TextOf(screen, cluster.markColumn, row, 1) == "\x07") marked = row;
      }
      ASSERT_NE(marked, 0);
      EXPECT_EQ(TextOf(screen, cluster.markColumn + 4, marked, cluster.labelWidth), button.label);
      // Translates the record that F10 stored, so the comparison covers the whole way from the
      // label through the stored index to the line settings.
      const ConfiguredLine line = TranslateLineSettings(Configuration());
      EXPECT_EQ(line.port, button.line.port);
      EXPECT_EQ(line.line, button.line.line);
    }
  }
}

TEST_F(SetupDialogTest, ValuesOutOfRangeShowAndStoreTheDefaults) {
  struct Case {
    const char* name;
    std::uint8_t port, baud, parity, wordLength, stopBits;
  };
  // The valid ranges begin at 1 and end at 4 ports, 5 rates, 3 parities, 2 word lengths and 2 stop
  // bits. The cases go below and above them, and the third has every value out of range at once.
  const std::vector<Case> cases = {
      {"port 0", 0, 1, 2, 1, 1},
      {"port 5", 5, 1, 2, 1, 1},
      {"everything past its end", 200, 6, 4, 3, 3},
      {"parity 0 and stop bits 0", 1, 1, 0, 1, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Configuration() = DefaultConfigRecord();
    Configuration().dumpPath.Set("/dumps");
    Configuration().serialPort = row.port;
    Configuration().baudRateIndex = row.baud;
    Configuration().parityIndex = row.parity;
    Configuration().wordLengthIndex = row.wordLength;
    Configuration().stopBits = row.stopBits;
    auto script = RunSetup({{kKeyF10}, {'N'}});
    // COM1, 9600, Odd (the default, not the first button), 7 bits, 1 stop bit.
    EXPECT_EQ(TextOf(script->Before(0), 34, 7, 5), " (\x07) ");
    EXPECT_EQ(TextOf(script->Before(0), 34, 13, 5), " (\x07) ");
    // Parity is the cluster where the default is not the top button: Odd is in row 8, one below
    // None.
    EXPECT_EQ(TextOf(script->Before(0), 55, 8, 5), " (\x07) ");
    EXPECT_EQ(TextOf(script->Before(0), 55, 12, 5), " (\x07) ");
    EXPECT_EQ(TextOf(script->Before(0), 55, 16, 5), " (\x07) ");
    // No key touched the clusters, so the valid values in the record come from the dialog's own
    // replacement of the bad ones when F10 stores them.
    ExpectImage(BytesOf(Configuration()), ImageOf({}));
  }
}

TEST_F(SetupDialogTest, TrailingSlashesAreStrippedFromThePath) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // All slashes at the end go, not just one, so the root alone becomes an empty path. Slashes
  // inside the path, a relative path and the case of its letters are kept.
  const std::vector<Case> cases = {
      {"/data/Dumps/", "/data/Dumps"}, {"/data//", "/data"}, {"/", ""}, {"dumps/", "dumps"},
      {"Mixed/Case", "Mixed/Case"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.typed);
    // Ctrl-Y clears whatever the previous row left, so no reset is needed. After the row that
    // stores an empty path, the field opens on the current directory, and that is cleared as well.
    RunSetup({Join({{kKeyCtrlY}, Keys(row.typed), {kKeyF10}}), {'N'}});
    EXPECT_EQ(Configuration().dumpPath.Get(), row.stored);
  }
}

TEST_F(SetupDialogTest, TheSerialNumberTakesDigitsAndXYAndEndsAtItsTenthCharacter) {
  // After the tenth character the edit ends as Enter would, the section stays, and the
  // following characters are refused; Tab then moves on to the ports, where 2 selects COM2.
  RunSetup({Join({{kKeyTab, kKeyTab, kKeyTab},
                  Keys("a1x2-Y34567890"),
                  Keys("12"),
                  {kKeyTab},
                  Keys("2"),
                  {kKeyF10}}),
            {'N'}});
  // The a and the hyphen are refused and x and y count as capitals: 1, X, 2, Y and 3 to 8 make ten
  // characters. The 9, the 0 and the 12 typed after them leave no trace.
  EXPECT_EQ(Configuration().defaultSerialNumber.Get(), "1X2Y345678");
  EXPECT_EQ(Configuration().serialPort, 2);
}

TEST_F(SetupDialogTest, ADeviceNameAsFilenameIsReplacedByTheDefault) {
  // Leaving the field with Tab raises a box that Enter closes, which makes F10 step 2; the screen
  // before it shows the field after the replacement. The name is typed in lower case, so the check
  // cannot depend on capitals.
  auto script = RunSetup(
      {Join({{kKeyTab, kKeyCtrlY}, Keys("con"), {kKeyTab}}), {kKeyEnter}, {kKeyF10}, {'N'}});
  // Eight cells are compared for a name of seven characters, so that nothing left behind it goes
  // unseen.
  EXPECT_EQ(TextOf(script->Before(2), 14, 8, 8), "KAVELLA ");
  EXPECT_EQ(Configuration().defaultDumpFilename.Get(), "KAVELLA");
}

// The path, the default fields and the clusters open chains of their own, all ending on the
// dialog's page.
TEST_F(SetupDialogTest, F1OpensTheHelpChainOfTheSection) {
  const HelpChainCase cases[] = {
      {"dump file path", {}, kDumpFilePathPage, 4, kSetupDialogPage},
      {"serial number", {kKeyTab, kKeyTab, kKeyTab}, kInputLineKeysPage, 3, kSetupDialogPage},
      {"serial port", kTabs4, kSerialParametersPage, 4, kSetupDialogPage},
      {"stop bits", {kKeyCtrlEnd}, kSerialParametersPage, 4, kSetupDialogPage},
  };
  for (const HelpChainCase& c : cases) {
    auto script = RunSetup(HelpChainSteps(c));
    // The first page is expected before step 1 and the last before the step numbered c.pages, so a
    // chain of 4 pages is checked at steps 1 and 4.
    ExpectHelpChain(c, script->Before(1), script->Before(static_cast<std::size_t>(c.pages)));
  }
}

TEST_F(SetupDialogTest, TheDescriptionLineFollowsTheFocusAndNamesThePortsDevice) {
  ::setenv("KAVELLA_COM2", "/dev/ttyUSB7", 1);
  ::setenv("KAVELLA_COM3", "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0", 1);
  ::unsetenv("KAVELLA_COM1");
  // The screen before step 1 has COM1 focused, those before steps 2 and 3 have COM2 and COM3, and
  // the one before step 4 has the baud rate. COM1 has no variable set and falls back to
  // /dev/ttyS0.
  auto script = RunSetup({kTabs4, {kKeyDown}, {kKeyDown}, {kKeyTab}, {kKeyEsc}});
  ::unsetenv("KAVELLA_COM2");
  ::unsetenv("KAVELLA_COM3");
  // Reads all 71 cells from column 10 to column 80. The screens were kept while the dialog ran, so
  // removing the variables first does not affect them.
  const auto line = [&](std::size_t step) { return TextOf(script->Before(step), 10, 25, 71); };
  // Filling up with blanks makes the comparison cover the whole line, which catches the tail of a
  // longer description left from the previous focus.
  const auto padded = [](std::string text) {
    text.resize(71, ' ');
    return text;
  };
  EXPECT_EQ(line(1), padded(" Use serial port COM1: for uploading and downloading (/dev/ttyS0)."));
  EXPECT_EQ(line(2),
            padded(" Use serial port COM2: for uploading and downloading (/dev/ttyUSB7)."));
  // A long device name is shortened in its middle, so that the line keeps its last cell blank.
  EXPECT_EQ(line(3).substr(0, 55), " Use serial port COM3: for uploading and downloading (/");
  // Position 54 is the slash that opens the device name, so the dots are looked for inside the
  // name.
  EXPECT_NE(line(3).find("...", 54), std::string::npos);
  // The closing text takes cells 68 and 69 and cell 70 stays blank, which leaves 14 cells, 54 to
  // 67, for the shortened name.
  EXPECT_EQ(line(3).substr(68), "). ");
  EXPECT_EQ(AttrOf(script->Before(3), 10, 25), Scheme.HintText);
  EXPECT_EQ(line(4), padded(" The communication speed will be 9600 bits per second."));
  // The focus moved, the selection did not.
  EXPECT_EQ(TextOf(script->Before(4), 34, 7, 5), " (\x07) ");
}

// The device --port named stands for whichever port is chosen, and every port's line says so.
TEST_F(SetupDialogTest, TheDescriptionLineNamesTheDeviceGivenByPort) {
  struct Case {
    std::string device;
    std::string port1;  // the line with COM1 focused
    std::string port2;  // and with COM2
  };
  const std::string kLong = "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial-port0";
  // The text before the device takes 31 cells, the shortened name 11 + 3 + 11 = 25 and the text
  // after it 14. That makes 70 of the 71 cells.
  const Case cases[] = {
      {.device = "/dev/ttyUSB0",
       .port1 = " The serial port will be COM1 (/dev/ttyUSB0 from --port).",
       .port2 = " The serial port will be COM2 (/dev/ttyUSB0 from --port)."},
      // Shortened in its middle, so that the line keeps its last cell blank.
      {.device = kLong,
       .port1 = " The serial port will be COM1 (/dev/serial...erial-port0 from --port).",
       .port2 = " The serial port will be COM2 (/dev/serial...erial-port0 from --port)."},
  };
  ::setenv("KAVELLA_COM2", "/dev/ttyUSB7", 1);  // which --port comes before
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // The argument array needs writable character pointers, so the option and the device are local
    // strings. They are declared in the loop body and outlive the dialog's run.
    std::string dash = "--port";
    std::string device = c.device;
    char name[] = "kavella";
    char* argv[] = {name, dash.data(), device.data()};
    host::SetCommandLine(3, argv);
    auto script = RunSetup({kTabs4, {kKeyDown}, {kKeyEsc}});
    const auto line = [&](std::size_t step) { return TextOf(script->Before(step), 10, 25, 71); };
    // An expected line may have at most 71 characters, since the unsigned subtraction would wrap
    // beyond that. The long device's line of 70 gets a single blank.
    EXPECT_EQ(line(1), c.port1 + std::string(71 - c.port1.size(), ' '));
    EXPECT_EQ(line(2), c.port2 + std::string(71 - c.port2.size(), ' '));
  }
  ::unsetenv("KAVELLA_COM2");
}

TEST_F(SetupDialogTest, AnEmptyPathShowsTheCurrentDirectoryWithoutStoringIt) {
  Configuration().dumpPath.Set("");
  auto script = RunSetup({{kKeyEsc}});
  // The comparison stops at 54 characters, so the test also holds when it is run from a directory
  // with a longer name.
  const std::string cwd = fs::current_path().string().substr(0, 54);
  EXPECT_EQ(TextOf(script->Before(0), 14, 4, static_cast<int>(cwd.size())), cwd);
  EXPECT_EQ(Configuration().dumpPath.Get(), "");
}

}  // namespace

/*
 * Drives the upload dialog with scripted keys and checks the screens it showed, the job it handed
 * over and the files it left on disk. A test sets the configuration, calls Run, and then looks
 * back at the kept screens through Before, which needs a Run first. State passes through the
 * fixture: uploads grows from run to run, while the script is that of the latest run, so tests
 * that loop over rows clear uploads and remove the file they made. Two tests leave the dialog
 * aside and call CheckDumpFilename and SpaceLeftText directly.
 */
#include "dialogs/upload_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/config_record.h"
#include "dialogs/check_dump_filename.h"
#include "host/file_system.h"
#include "host/key_codes.h"
#include "host/locale.h"
#include "link/dump_file.h"
#include "link/incomplete_dump_file.h"
#include "screen/colour_scheme.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "system/country_info.h"
#include "tests/support/help_chain.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"
#include "transfer/transfer_job.h"

using namespace host::key_codes;
namespace fs = std::filesystem;

namespace {

using Steps = std::vector<std::vector<host::Keystroke>>;

// Takes the object's raw memory, so comparing two results compares every byte of the header, not
// just its text fields.
std::string Bytes(const DumpHeader& header) {
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// A file that cannot be opened gives an empty string, the same as an empty file; Run relies on
// this when nothing stands under the job's name yet.
std::string FileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before the next line of a test runs.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// True when a row of the screen holds text.
bool Shows(const host::TextMemory& screen, const std::string& text) {
  // Rows count from 1, and each is searched on its own: a text that wraps onto a second row is not
  // found.
  for (int row = 1; row <= host::kRows; ++row) {
    if (TextOf(screen, 1, row, host::kColumns).find(text) != std::string::npos) return true;
  }
  return false;
}

class UploadDialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // With these settings the clock's 21 March 1994 shows as 21.03.1994, which is the date the
    // tests expect in the field and in the header.
    host::UseCountry(
        {.dateFormat = 1, .dateSeparator = '.', .timeSeparator = ':', .timeFormat = 1});
    CreateCountryInfo();
    clock.SetToday({1994, 3, 21});
    char pattern[] = "/tmp/kavella-up-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and is
    // read only after the call. The canonical form matters because tests compare the directory
    // with the current directory as the system reports it, where links are already resolved.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = fs::canonical(pattern).string();
    // A descriptor rather than a name: TearDown can return through it even after a test has
    // changed into a directory and removed it.
    home = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(home, 0);
    // The configuration outlives a test, so each one starts from the defaults, with the dump path
    // then pointed at its own directory.
    Configuration() = DefaultConfigRecord();
    Configuration().dumpPath.Set(directory);
    // These letters stand for the attributes in the expected attribute rows. WindowAttrs builds on
    // 'f' and 'l', so those two must stay in the legend.
    Legend({{'f', Scheme.DialogWindow},
            {'l', Scheme.DialogLabel},
            {'T', Scheme.DialogTitle},
            {'F', Scheme.FieldText},
            {'k', Scheme.DialogKeysText},
            {'h', Scheme.DialogKeysHotKey}});
  }
  void TearDown() override {
    // Leaves the temporary directory before it is removed, since a test may have made it, or one
    // below it, the current directory.
    ASSERT_EQ(fchdir(home), 0);
    close(home);
    fs::remove_all(directory);
    ReleaseCountryInfo();
    ScreenTest::TearDown();
  }

  // Runs the dialog on the steps; each upload records the job, the temporary it was handed and
  // what stood under the name meanwhile, then appends data to the temporary and puts it in
  // place as a completed transfer would.
  void Run(const Steps& steps) {
    // Kept in a member so that the screens can still be read after the dialog has closed.
    script = std::make_unique<KeyScript>(clock, terminal, steps);
    UploadDialogWith([this](const UploadJob& job) {
      handed = job;
      IncompleteDumpFile incomplete(job.path);
      // Read before DATA is appended, so uploads holds exactly what the dialog itself had written.
      uploads.push_back(FileBytes(incomplete.TemporaryName()));
      namedDuringUploads.push_back(FileBytes(job.path));
      // Append mode keeps the header in front, and the stream closes with the statement, so the
      // finished file is the header followed by DATA when it is put in place.
      std::ofstream(incomplete.TemporaryName(), std::ios::binary | std::ios::app) << "DATA";
      EXPECT_TRUE(incomplete.PutInPlace());
    });
    // However the dialog ended, it must have closed each window it opened.
    EXPECT_EQ(WindowStackSize(), 0u);
  }
  // Steps count from 0: Before(0) is the screen as the dialog first waits, and Before(n) the one
  // after the first n groups of keys. The next Run replaces the script and the screens with it.
  const host::TextMemory& Before(std::size_t step) const { return script->Before(step); }

  std::string directory;
  int home = -1;
  std::unique_ptr<KeyScript> script;
  // One entry per upload, added up over several runs in a test until the test clears it.
  std::vector<std::string> uploads;
  // What the final name held while an upload ran, empty when there was no file. Tests that clear
  // uploads do not clear this, so the two share indexes only where neither was cleared.
  std::vector<std::string> namedDuringUploads;
  UploadJob handed;  // the last job handed over
};

// A row of the window from column 3 to 52: the frame's sides around the interior, with each
// text at its screen column.
std::string WindowRow(std::initializer_list<std::pair<int, std::string>> texts) {
  // Index 0 is screen column 3, so a text at column 8 starts at index 5. It overwrites as many
  // blanks as it is long, which keeps the row at 50 characters; a text running past the right side
  // would lengthen the row and fail the comparison.
  std::string row = "\xBA" + std::string(48, ' ') + "\xBA";
  for (const auto& [column, text] : texts) row.replace(column - 3, text.size(), text);
  return row;
}

// The attributes of such a row: the frame, labels, and each run of a letter from its column.
struct Run {
  int column;
  int count;
  char letter;
};
// Runs are laid on in order, later ones over earlier ones: in the key row {4, 48, 'k'} colours the
// whole interior, then {11, 3, 'h'} and {35, 3, 'h'} pick out F10 and Esc.
std::string WindowAttrs(std::initializer_list<Run> runs) {
  std::string row = "f" + std::string(48, 'l') + "f";
  for (const Run& run : runs) row.replace(run.column - 3, run.count, run.count, run.letter);
  return row;
}

TEST_F(UploadDialogTest, TheWindowLabelsAndFieldsAsTheyOpen) {
  // The proc file system is its own mount point and reports no free blocks, so the space line is
  // the same on every machine.
  Configuration().dumpPath.Set("/proc");
  Configuration().defaultSerialNumber.Set("123");
  // Esc closes the window, which is why the kept screen is copied back into the video memory
  // before the region is compared.
  Run({{kKeyEsc}});
  // The screen as it stood when the dialog first waited for a key.
  host::Video() = Before(0);
  const std::string doubleLine(48, '\xCD');
  // The title row is a corner, 2 line characters, 8 of title, 38 more and a corner, 50 in all, and
  // its attributes split the same way. With the top at row 1, the path field falls on row 4, the
  // space line on row 6 and the filename on row 9, the positions that other tests read.
  ExpectRegion(
      3, 1,
      {
          "\xC9" + doubleLine.substr(0, 2) + " Upload " + doubleLine.substr(0, 38) + "\xBB",
          WindowRow({}),
          WindowRow({{8, "Dump file path"}}),
          WindowRow({{8, "/proc"}}),
          WindowRow({}),
          WindowRow({{8, "Space left on /proc 0 Kilobytes"}}),
          WindowRow({}),
          WindowRow({{8, "Date of upload"}, {35, "Dump filename"}}),
          WindowRow({{8, "21.03.1994"}, {36, "KAVELLA"}, {44, ".DMP"}}),
          WindowRow({}),
          WindowRow({{8, "ECR model"}, {35, "Serial number"}}),
          WindowRow({{8, "ER-"}, {38, "123"}}),
          WindowRow({}),
          WindowRow({{8, "Notes"}}),
          WindowRow({}),
          WindowRow({}),
          WindowRow({}),
          WindowRow({}),
          WindowRow({{11, "F10 OK"}, {35, "Esc Cancel"}}),
          "\xC8" + doubleLine + "\xBC",
      },
      {
          "fff" + std::string(8, 'T') + std::string(39, 'f'),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({{8, 40, 'F'}}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({{8, 10, 'F'}, {36, 12, 'F'}}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({{8, 10, 'F'}, {38, 10, 'F'}}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({{8, 40, 'F'}}),
          WindowAttrs({{8, 40, 'F'}}),
          WindowAttrs({}),
          WindowAttrs({}),
          WindowAttrs({{4, 48, 'k'}, {11, 3, 'h'}, {35, 3, 'h'}}),
          std::string(50, 'f'),
      });
  // Row 25 is the status line, here with the hint for the path field.
  EXPECT_EQ(TextOf(Before(0), 11, 25, 50), "The pathname to where the dump files are located. ");
  // The cursor waits at the start of the path, in the insert shape.
  EXPECT_EQ(Before(0).cursorColumn + 1, 8);
  // The stored cursor position counts from 0, the tests' rows and columns from 1.
  EXPECT_EQ(Before(0).cursorRow + 1, 4);
  EXPECT_EQ(Before(0).cursorShape, host::CursorShape::Block);
}

TEST_F(UploadDialogTest, AnEmptyConfiguredPathBecomesTheCurrentDirectory) {
  ASSERT_EQ(chdir(directory.c_str()), 0);
  Configuration().dumpPath.Set("");
  Run({{kKeyEsc}});
  EXPECT_EQ(TextOf(Before(0), 8, 4, 40), PadRight(directory, 40));
  // The directory is put into the configuration too, not just shown in the field.
  EXPECT_EQ(Configuration().dumpPath.Get(), directory);
  // Other programs may change the free space between the dialog's query and this one, so the mount
  // point and the form of the line are checked but not the number.
  const std::optional<host::FreeSpace> space = host::QueryFreeSpace(directory);
  ASSERT_TRUE(space.has_value());
  const std::string line = TextOf(Before(0), 8, 6, 40);
  // "Space left on " + the mount point + " " + digits + " Kilobytes", blanks to 40 columns.
  const std::string start = "Space left on " + space->mountPoint + " ";
  ASSERT_EQ(line.substr(0, start.size()), start) << line;
  const std::size_t digitsEnd = line.find_first_not_of("0123456789", start.size());
  // Equal positions would mean that no digit follows the mount point.
  EXPECT_GT(digitsEnd, start.size()) << line;
  EXPECT_EQ(line.substr(digitsEnd, 10), " Kilobytes") << line;
  EXPECT_EQ(line.find_first_not_of(' ', digitsEnd + 10), std::string::npos) << line;
}

TEST_F(UploadDialogTest, ACurrentDirectoryTooLongForTheFieldIsTakenAsDot) {
  // Grows past 79 characters: a directory of 22 characters becomes 51, then 80, one more than the
  // limit, and the loop stops.
  std::string deep = directory;
  while (deep.size() <= 79) deep += "/a-rather-long-directory-name";
  fs::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  Configuration().dumpPath.Set("");
  Run({{kKeyF10}, {kKeyEsc}});
  EXPECT_EQ(Configuration().dumpPath.Get(), ".");
  // The job's name is relative here; the check on the full name below proves that it still led
  // into the deep directory.
  EXPECT_EQ(handed.path, "./KAVELLA.DMP");
  EXPECT_TRUE(fs::is_regular_file(deep + "/KAVELLA.DMP"));
}

TEST_F(UploadDialogTest, F10CreatesTheFileWithTheTypedHeaderAndAsksBeforeReplacingIt) {
  // Groups count from 0, so the second F10 is group 6 and its question is on the screen in
  // Before(7), just before the 'n'. Ctrl+Y empties a field first, as typing would otherwise add to
  // the default. The ten characters of the serial number fill its field and move on to the notes,
  // so no Tab follows them.
  Run({
      {kKeyTab, kKeyCtrlY, '2', '1', '-', '0', '3', '-', '1', '9', '9', '4'},
      // The date filled its field and moved on; so does the filename.
      {kKeyCtrlY, 'd', 'a', 'y', 'f', 'i', 'l', 'e', '1'},
      {kKeyCtrlY, 'e', 'r', '-', '3', '1', '0', '0', kKeyTab},
      {'1', '2', '3', '4', '5', '6', '7', '8', '9', 'x'},
      {'N', 'o', 't', 'e', ' ', '1', kKeyTab, 'l', 'i', 'n', 'e', ' ', '2'},
      {kKeyF10},
      // The dialog is still open after the upload: F10 again asks first.
      {kKeyF10},
      {'n'},
      {kKeyEsc},
  });
  const std::string name = directory + "/DAYFILE1.DMP";
  EXPECT_EQ(handed.path, name);
  // The model and the serial number were typed in lower case and arrive in upper case, while the
  // notes keep theirs.
  const DumpHeader expected = MakeDumpHeader({.ecrModel = "ER-3100",
                                              .serialNumber = "123456789X",
                                              .uploadDate = "21-03-1994",
                                              .notesLine1 = "Note 1",
                                              .notesLine2 = "line 2"});
  EXPECT_EQ(Bytes(handed.header), Bytes(expected));
  // One upload from two presses of F10: answering no handed over nothing.
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], Bytes(expected));
  EXPECT_TRUE(Shows(Before(7), ShortenText(name, 34) + " exists already, overwrite?"));
  // No left the file as the upload made it.
  EXPECT_EQ(FileBytes(name), Bytes(expected) + "DATA");
  // The dialog's fields never change the configuration.
  EXPECT_EQ(Configuration().defaultDumpFilename.Get(), "KAVELLA");
  EXPECT_EQ(Configuration().defaultEcrModel.Get(), "ER-");
}

TEST_F(UploadDialogTest, YesReplacesAnExistingFile) {
  const std::string name = directory + "/KAVELLA.DMP";
  // With a file already there, the first F10 asks at once, and the 'y' answers it.
  WriteFile(name, "an older dump file");
  Run({{kKeyF10}, {'y'}, {kKeyEsc}});
  ASSERT_EQ(uploads.size(), 1u);
  const DumpHeader expected = MakeDumpHeader({.ecrModel = "ER-", .uploadDate = "21.03.1994"});
  EXPECT_EQ(uploads[0], Bytes(expected));
  // The callback read the name before PutInPlace, so the old file was still whole while the upload
  // ran.
  EXPECT_EQ(namedDuringUploads[0], "an older dump file") << "Yes costs it only once replaced";
  EXPECT_EQ(FileBytes(name), Bytes(expected) + "DATA");
}

TEST_F(UploadDialogTest, TheNameIsBuiltFromThePathAsTypedAndTheUpperCaseFilename) {
  fs::create_directory(directory + "/Sub");
  const struct {
    const char* what;
    std::string path;
    std::vector<host::Keystroke> keys;  // from the path field on, before F10
    std::string name;
  } rows[] = {
      {"a trailing separator is dropped", directory + "/", {}, directory + "/KAVELLA.DMP"},
      {"so are several", directory + "//", {}, directory + "/KAVELLA.DMP"},
      {"the path keeps its case",
       directory,
       {kKeyEnd, '/', 'S', 'u', 'b'},
       directory + "/Sub/KAVELLA.DMP"},
      {"the filename is upper-cased",
       directory,
       {kKeyTab, kKeyTab, kKeyCtrlY, 'd', 'a', 'y', '1'},
       directory + "/DAY1.DMP"},
      {"characters beyond ASCII are not typed",
       directory,
       {kKeyTab, kKeyTab, kKeyCtrlY, 'a', Typed(0x84), 'b', Typed(0x94), Typed(0xE1), Typed(0x8F)},
       directory + "/AB.DMP"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Set for each row, because an empty or differently written path from the row before must not
    // carry over.
    Configuration().dumpPath.Set(row.path);
    uploads.clear();
    Run({row.keys, {kKeyF10}, {kKeyEsc}});
    EXPECT_EQ(handed.path, row.name);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(row.name));
    // Without this the next row could meet the overwrite question: the first two rows both build
    // KAVELLA.DMP.
    fs::remove(row.name);
  }
}

TEST_F(UploadDialogTest, CheckDumpFilenameRefusesTheDeviceNamesAndNoName) {
  const std::string kEmpty = "Invalid dump filename, the filename is empty";
  // CONSOLE is kept although it starts with CON, so the whole name has to match. The message
  // quotes the name as it was passed, in its own case.
  const struct {
    const char* name;
    std::string message;  // empty: the name is kept
  } rows[] = {
      {"CON", "Invalid dump filename, \"CON\" is a device name reserved by DOS"},
      {"con", "Invalid dump filename, \"con\" is a device name reserved by DOS"},
      {"LPT1", "Invalid dump filename, \"LPT1\" is a device name reserved by DOS"},
      {"", kEmpty},
      {"   ", kEmpty},
      {"DAY1", ""},
      {"CONSOLE", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.message.empty()) {
      // The script must exist before the call, since its Enter is what closes the message.
      KeyScript keys(clock, terminal, {{kKeyEnter}});
      EXPECT_EQ(CheckDumpFilename(row.name), "KAVELLA");
      EXPECT_TRUE(Shows(keys.Before(0), row.message));
    } else {
      // The test clock stands still unless something waits, so an unchanged time shows that the
      // name was accepted without a message.
      const std::uint64_t start = clock.NowMs();
      EXPECT_EQ(CheckDumpFilename(row.name), row.name);
      EXPECT_EQ(clock.NowMs(), start) << "no message should have waited";
    }
  }
}

TEST_F(UploadDialogTest, ADeviceNameTypedAsTheFilenameBecomesKavella) {
  Configuration().defaultDumpFilename.Set("DAY");
  // Leaving the field with Tab brings the message, Enter closes it, and F10 then uploads under the
  // replaced name. The message says CON because the field had turned the typed letters into upper
  // case.
  Run({{kKeyTab, kKeyTab, kKeyCtrlY, 'c', 'o', 'n', kKeyTab}, {kKeyEnter}, {kKeyF10}, {kKeyEsc}});
  EXPECT_TRUE(Shows(Before(1), "Invalid dump filename, \"CON\" is a device name reserved by DOS"));
  EXPECT_EQ(TextOf(Before(2), 36, 9, 8), "KAVELLA ");
  EXPECT_EQ(handed.path, directory + "/KAVELLA.DMP");
}

TEST_F(UploadDialogTest, AnEmptyFilenameBecomesKavellaAndBuildsNoHiddenFile) {
  // The first row empties the field and leaves it; the second never visits it, so there F10 itself
  // has to catch the empty name, and the upload goes on after the Enter without a second F10.
  const struct {
    const char* what;
    std::string configured;
    Steps steps;  // the message shows before the second step
  } rows[] = {
      {"emptied and left", "DAY", {{kKeyTab, kKeyTab, kKeyCtrlY, kKeyTab}, {kKeyEnter}, {kKeyF10}}},
      {"empty from the setup, F10 in the path field", "", {{kKeyF10}, {kKeyEnter}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Configuration().defaultDumpFilename.Set(row.configured);
    uploads.clear();
    Steps steps = row.steps;
    steps.push_back({kKeyEsc});
    Run(steps);
    EXPECT_TRUE(Shows(Before(1), "Invalid dump filename, the filename is empty"));
    // Esc was added as the last step, so this is the screen just before it: Before(3) for the
    // first row, Before(2) for the second.
    EXPECT_EQ(TextOf(Before(steps.size() - 1), 36, 9, 8), "KAVELLA ");
    EXPECT_EQ(handed.path, directory + "/KAVELLA.DMP");
    EXPECT_EQ(uploads.size(), 1u);
    // An empty filename joined to the extension would give this name.
    EXPECT_FALSE(fs::exists(directory + "/.DMP"));
    fs::remove(directory + "/KAVELLA.DMP");
  }
}

TEST_F(UploadDialogTest, EscClosesTheDialogFromEverySection) {
  // Seven sections take the cursor: path, date, filename, model, serial number and two lines of
  // notes. Section n is reached with n Tabs, none for the path.
  for (int section = 0; section < 7; ++section) {
    SCOPED_TRACE(section);
    // A pattern over the whole screen makes any cell that the closed dialog failed to restore
    // stand out.
    FillScreen('\xB1', 0x17);
    const host::TextMemory before = host::Video();
    std::vector<host::Keystroke> keys(static_cast<std::size_t>(section), kKeyTab);
    keys.push_back(kKeyEsc);
    Run({keys});
    // All but the status line, where the hints stand.
    EXPECT_TRUE(std::equal(before.cells.begin(), before.cells.begin() + 24 * host::kColumns,
                           host::Video().cells.begin()));
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(Configuration().dumpPath.Get(), directory);
  }
}

// The path and the other fields open chains of their own, both ending on the dialog's page.
TEST_F(UploadDialogTest, F1OpensTheHelpChainOfTheSection) {
  const HelpChainCase cases[] = {
      {"dump file path", {}, kDumpFilePathPage, 4, kUploadDialogPage},
      {"date", {kKeyTab}, kInputLineKeysPage, 3, kUploadDialogPage},
      {"second notes line", {kKeyShiftTab}, kInputLineKeysPage, 3, kUploadDialogPage},
  };
  for (const HelpChainCase& c : cases) {
    Run(HelpChainSteps(c));
    // The first and last screens of the chain: for a chain of 4 pages, those before steps 1 and 4.
    ExpectHelpChain(c, Before(1), Before(static_cast<std::size_t>(c.pages)));
  }
}

TEST_F(UploadDialogTest, AFileThatCannotBeCreatedIsReported) {
  WriteFile(directory + "/plain", "");
  const struct {
    const char* what;
    std::string path;
  } rows[] = {
      // A regular file in a directory's place: no one can create below it, root neither.
      {"a file in the path", "/etc/passwd/x"},
      {"the path is a file", directory + "/plain"},
      {"a directory that does not exist", directory + "/missing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Configuration().dumpPath.Set(row.path);
    // Enter closes the error message and Esc the dialog, which has stayed open after the failure.
    Run({{kKeyF10}, {kKeyEnter}, {kKeyEsc}});
    EXPECT_TRUE(
        Shows(Before(1), "Error creating file " + ShortenText(row.path + "/KAVELLA.DMP", 40)));
    EXPECT_TRUE(uploads.empty());
    // The space line still names the file system of the nearest directory there is.
    EXPECT_EQ(TextOf(Before(0), 8, 6, 14), "Space left on ");
  }
}

// Only a regular file (or a link to one) can be the new dump file: a device, a FIFO or a
// directory of its name would take the header and keep nothing (or never answer).
TEST_F(UploadDialogTest, ANameThatIsNoRegularFileCannotBeCreated) {
  const std::string name = directory + "/KAVELLA.DMP";
  const std::string error = "Error creating file " + ShortenText(name, 40);
  const struct {
    const char* what;
    // Runs just before its row's dialog, so a single thing stands under the name at a time.
    // ASSERT_EQ needs a function returning void, and when it fails it leaves this function, not
    // the test.
    std::function<void()> make;
    // Chooses the second key as well: 'y' for the overwrite question, or Enter to close the error
    // message.
    bool created;
  } rows[] = {
      {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", name); }, false},
      {"a link to /dev/full", [&] { fs::create_symlink("/dev/full", name); }, false},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, false},
      {"a directory", [&] { fs::create_directory(name); }, false},
      {"a link to a regular file",
       [&] {
         WriteFile(directory + "/target", "an older dump file");
         fs::create_symlink(directory + "/target", name);
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    uploads.clear();
    row.make();
    // A link to a regular file is an existing file: Yes to the question replaces its target.
    Run({{kKeyF10}, {row.created ? host::KeyCode{'y'} : kKeyEnter}, {kKeyEsc}});
    if (row.created) {
      EXPECT_TRUE(Shows(Before(1), ShortenText(name, 34) + " exists already, overwrite?"));
      ASSERT_EQ(uploads.size(), 1u);
      // The target also holds the DATA added by the callback, so just its first part, the size of
      // a header, is compared.
      EXPECT_EQ(FileBytes(directory + "/target").substr(0, sizeof(DumpHeader)), uploads[0]);
      EXPECT_TRUE(fs::is_symlink(name)) << "the link stays";
    } else {
      EXPECT_TRUE(Shows(Before(1), error));
      EXPECT_TRUE(uploads.empty());
    }
    // For a link this removes the link and not what it points at, so the devices are untouched and
    // the name is free for the next row.
    fs::remove(name);
  }
}

// The file-size limit stands for a full disk: the header cannot be written whole, and what the
// disk took is no dump file.
TEST_F(UploadDialogTest, AHeaderThatCannotBeWrittenIsReported) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; with the hard limit unchanged, the saved value can be set
  // again without special rights.
  small.rlim_cur = 100;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the dialog can report, so it must be set before the limit is.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Run({{kKeyF10}, {kKeyEnter}, {kKeyEsc}});
  // The limit holds for the whole process, so it is lifted before the checks, and before the
  // signal gets its old handling back.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(Shows(Before(1), "Error writing information header"));
  EXPECT_TRUE(uploads.empty());
  EXPECT_FALSE(fs::exists(directory + "/KAVELLA.DMP"));
  // The partly written temporary must be gone too, not just the final name.
  EXPECT_FALSE(fs::exists(DumpFileTemporaryName(directory + "/KAVELLA.DMP")));
}

TEST_F(UploadDialogTest, ASpaceQueryThatFailsIsReportedAndLeavesTheLineBlank) {
  // A removed current directory has no name and no file system to ask.
  fs::create_directory(directory + "/gone");
  ASSERT_EQ(chdir((directory + "/gone").c_str()), 0);
  fs::remove(directory + "/gone");
  Configuration().dumpPath.Set("");
  // The message comes up as the dialog opens, so it is already in Before(0); after the Enter,
  // Before(1) shows the dialog with both lines blank.
  Run({{kKeyEnter}, {kKeyEsc}});
  EXPECT_TRUE(Shows(Before(0), "Error reading space available on the current directory"));
  EXPECT_EQ(TextOf(Before(1), 8, 6, 40), std::string(40, ' '));
  EXPECT_EQ(TextOf(Before(1), 8, 4, 40), std::string(40, ' '));
}

TEST(SpaceLeftText, KilobytesOfTheMountPointInFortyColumns) {
  // Bytes are divided by 1024 and rounded down: 1536000 gives 1500 and 1023 gives 0. In the last
  // row the fixed text and the number take 29 of the 40 columns, which leaves 11 for the mount
  // point, hence /med...TICK.
  const struct {
    const char* mountPoint;
    std::uint64_t bytes;
    const char* line;
  } rows[] = {
      {"A:", 1536000, "Space left on A: 1500 Kilobytes"},
      {"/", 1536000, "Space left on / 1500 Kilobytes"},
      {"/home", 1023, "Space left on /home 0 Kilobytes"},
      {"/media/someone/USB-STICK", 1536000, "Space left on /med...TICK 1500 Kilobytes"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SpaceLeftText(row.mountPoint, row.bytes), row.line);
  }
  // The largest count gives a number of 17 digits, and the line would need 42 columns even without
  // a mount point, yet it must not grow past 40.
  EXPECT_EQ(SpaceLeftText("/a/very/long/mount/point", ~0ull).size(), 40u);
}

}  // namespace

#include "dialogs/download_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "host/key_codes.h"
#include "host/locale.h"
#include "link/dump_file.h"
#include "screen/colour_scheme.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "system/country_info.h"
#include "tests/support/help_chain.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"
#include "transfer/transfer_job.h"

namespace {

using namespace host::key_codes;
namespace fs = std::filesystem;

// What a dump file's header says; the signature and version can be spoilt.
struct HeaderText {
  std::string model = "ER-3100";
  std::string serial = "123456";
  std::string date = "03-21-1994";
  std::string notes1 = "Shop one";
  std::string notes2 = "Till two";
};

// Files get this time stamp (local time), so that their list lines are fixed: 21 March 1994,
// 14:05.
void StampFile(const fs::path& file) {
  tm local{};
  local.tm_year = 94;
  local.tm_mon = 2;
  local.tm_mday = 21;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const timespec stamp{mktime(&local), 0};
  const timespec times[2] = {stamp, stamp};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

void WriteBytes(const fs::path& file, const void* bytes, std::size_t count) {
  std::ofstream(file, std::ios::binary)
      .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  StampFile(file);
}

void WriteDump(const fs::path& file, const HeaderText& text = {}) {
  const DumpHeader header = MakeDumpHeader({.ecrModel = text.model,
                                            .serialNumber = text.serial,
                                            .uploadDate = text.date,
                                            .notesLine1 = text.notes1,
                                            .notesLine2 = text.notes2});
  WriteBytes(file, &header, sizeof header);
}

class DownloadDialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    directory_ = fs::temp_directory_path() / ("kavella-download-" + std::to_string(::getpid()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    host::UseCountry(
        {.dateFormat = 0, .dateSeparator = '-', .timeSeparator = ':', .timeFormat = 1});
    CreateCountryInfo();
    Configuration() = DefaultConfigRecord();
    Configuration().dumpPath.Set(directory_.string());
    FillScreen('\xB0', 0x07);
  }
  void TearDown() override {
    script_.reset();
    ReleaseCountryInfo();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    ScreenTest::TearDown();
  }

  fs::path Dir() const { return directory_; }
  std::string InDir(const std::string& name) const { return (directory_ / name).string(); }

  // Opens the dialog and types the steps, one step a second; the last step should close it.
  void Run(std::vector<std::vector<host::Keystroke>> steps) {
    script_ = std::make_unique<KeyScript>(clock, terminal, std::move(steps));
    handedOver.clear();
    DownloadDialogWith([this](const DownloadJob& job) { handedOver.push_back(job.path); });
  }
  // The file named for each F10 that reached the download.
  std::vector<std::string> handedOver;
  // The screen before step i.
  const host::TextMemory& Before(std::size_t step) const { return script_->Before(step); }
  void Show(std::size_t step) const { host::Video() = Before(step); }

  // The information values and the count line, as they stand on the screen.
  struct Info {
    std::string date, model, serial, notes1, notes2, count;
  };
  static Info InfoOf(const host::TextMemory& screen) {
    return {TextOf(screen, 14, 7, 10),  TextOf(screen, 37, 7, 10),  TextOf(screen, 58, 7, 10),
            TextOf(screen, 21, 10, 40), TextOf(screen, 21, 11, 40), TextOf(screen, 39, 13, 24)};
  }
  static std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
  }
  static void ExpectInfo(const host::TextMemory& screen, const HeaderText& text,
                         const std::string& count) {
    const Info info = InfoOf(screen);
    EXPECT_EQ(info.date, Padded(text.date, 10));
    EXPECT_EQ(info.model, Padded(text.model, 10));
    EXPECT_EQ(info.serial, Padded(text.serial, 10));
    EXPECT_EQ(info.notes1, Padded(text.notes1, 40));
    EXPECT_EQ(info.notes2, Padded(text.notes2, 40));
    EXPECT_EQ(info.count, Padded(count, 24));
  }
  // The hint of the section that has the keyboard.
  static std::string Hint(const host::TextMemory& screen) { return TextOf(screen, 11, 25, 48); }
  static bool InPathField(const host::TextMemory& screen) {
    return Hint(screen) == "The pathname to where the dump files are located";
  }
  static bool InList(const host::TextMemory& screen) {
    return Hint(screen).starts_with("Select the required dump file for downloading.");
  }
  static std::string ListLine(const host::TextMemory& screen, int line) {
    return TextOf(screen, 18, 14 + line, 45);
  }

 private:
  fs::path directory_;
  std::unique_ptr<KeyScript> script_;
};

TEST_F(DownloadDialogTest, OpensOnThreeFilesWithTheFirstUnderTheBar) {
  WriteDump(Dir() / "ALPHA.DMP", {.model = "ER-3100", .serial = "A1", .notes1 = "First"});
  WriteDump(Dir() / "beta.dmp", {.model = "ER-3110", .serial = "B2", .notes1 = "Second"});
  WriteDump(Dir() / "Gamma.Dmp", {.model = "ER-2910", .serial = "C3", .notes1 = "Third"});
  std::ofstream(Dir() / "NOTES.TXT") << "not a dump file";
  fs::create_directories(Dir() / "X.DMP");  // a directory is not listed
  Run({{kKeyF10, kKeyEsc}});
  // Esc closed the window and put back what it covered.
  EXPECT_EQ(WindowStackSize(), 0u);
  EXPECT_EQ(RowText(10), std::string(80, '\xB0'));
  Show(0);
  const std::string path = Padded(Dir().string(), 54);
  Legend({{'t', Scheme.DialogTitle},
          {'w', Scheme.DialogWindow},
          {'l', Scheme.DialogLabel},
          {'f', Scheme.FieldText},
          {'p', Scheme.PickListText},
          {'b', Scheme.PickListBar},
          {'k', Scheme.DialogKeysText},
          {'h', Scheme.DialogKeysHotKey}});
  // Every cell of the window, from its top frame line to its bottom one, columns 9 to 72.
  ExpectRegion(
      9, 1,
      {
          "\xC9" + std::string(17, '\xCD') + " Download " + std::string(35, '\xCD') + "\xBB",
          "\xBA                                                              \xBA",
          "\xBA    Dump file path                                            \xBA",
          "\xBA    " + path + "    \xBA",
          "\xBA                                                              \xBA",
          "\xBA    Date of upload         ECR model         Serial number    \xBA",
          "\xBA    03-21-1994             ER-3100              A1            \xBA",
          "\xBA                                                              \xBA",
          "\xBA           Notes                                              \xBA",
          "\xBA           First                                              \xBA",
          "\xBA           Till two                                           \xBA",
          "\xBA                                                              \xBA",
          "\xBA        Dump file select     1 of 3 entry(s)                  \xBA",
          "\xBA                                                              \xBA",
          "\xBA           ALPHA    DMP       14:05       03-21-94            \xBA",
          "\xBA           Gamma    Dmp       14:05       03-21-94            \xBA",
          "\xBA           beta     dmp       14:05       03-21-94            \xBA",
          "\xBA                                                              \xBA",
          "\xBA                                                              \xBA",
          "\xBA                                                              \xBA",
          "\xBA           F10 OK                        Esc Cancel           \xBA",
          "\xC8" + std::string(62, '\xCD') + "\xBC",
      },
      {
          "wwwwwwwwwwwwwwwwwwttttttttttwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwllllllllllllllwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwffffffffffffffffffffffffffffffffffffffffffffffffffffffwwwww",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwllllllllllllllwwwwwwwwwlllllllllwwwwwwwwwlllllllllllllwwwww",
          "wwwwwffffffffffwwwwwwwwwwwwwffffffffffwwwwwwwwwwwffffffffffwwwww",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwwwwwwwwlllllwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwwwwwwwwffffffffffffffffffffffffffffffffffffffffwwwwwwwwwwww",
          "wwwwwwwwwwwwffffffffffffffffffffffffffffffffffffffffwwwwwwwwwwww",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wwwwwwwwwllllllllllllllllwwwwwllllllllllllllllllllllllwwwwwwwwww",
          "wwwwwwwwwpppppppppppppppppppppppppppppppppppppppppppppwwwwwwwwww",
          "wwwwwwwwwppbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbppwwwwwwwwww",
          "wwwwwwwwwpppppppppppppppppppppppppppppppppppppppppppppwwwwwwwwww",
          "wwwwwwwwwpppppppppppppppppppppppppppppppppppppppppppppwwwwwwwwww",
          "wwwwwwwwwpppppppppppppppppppppppppppppppppppppppppppppwwwwwwwwww",
          "wwwwwwwwwpppppppppppppppppppppppppppppppppppppppppppppwwwwwwwwww",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
          "wkkkkkkkkkkkhhhkkkkkkkkkkkkkkkkkkkkkkkkkkkhhhkkkkkkkkkkkkkkkkkkw",
          "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
      });
  EXPECT_TRUE(InList(Before(0)));
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("ALPHA.DMP")});
}

TEST_F(DownloadDialogTest, TheInformationFollowsTheBar) {
  WriteDump(Dir() / "A.DMP", {.serial = "S-A"});
  WriteDump(Dir() / "B.DMP", {.serial = "S-B", .notes2 = "second file"});
  WriteDump(Dir() / "C.DMP", {.serial = "S-C"});
  Run({{kKeyDown}, {kKeyDown}, {kKeyHome}, {kKeyEnd}, {kKeyUp}, {kKeyF10, kKeyEsc}});
  ExpectInfo(Before(0), {.serial = "S-A"}, "1 of 3 entry(s)");
  ExpectInfo(Before(1), {.serial = "S-B", .notes2 = "second file"}, "2 of 3 entry(s)");
  ExpectInfo(Before(2), {.serial = "S-C"}, "3 of 3 entry(s)");
  ExpectInfo(Before(3), {.serial = "S-A"}, "1 of 3 entry(s)");
  ExpectInfo(Before(4), {.serial = "S-C"}, "3 of 3 entry(s)");
  ExpectInfo(Before(5), {.serial = "S-B", .notes2 = "second file"}, "2 of 3 entry(s)");
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("B.DMP")});
}

// Headers that are damaged, cut short or overlong: what the user is told and what the
// information then shows.
TEST_F(DownloadDialogTest, BadHeadersAreReportedAndNeverShowMoreThanTheFieldsHold) {
  DumpHeader valid = MakeDumpHeader({.ecrModel = "ER-3100",
                                     .serialNumber = "123456",
                                     .uploadDate = "03-21-1994",
                                     .notesLine1 = "Shop one",
                                     .notesLine2 = "Till two"});
  DumpHeader overlong = valid;
  for (auto* length :
       {&overlong.EcrModel.length, &overlong.SerialNumber.length, &overlong.UploadDate.length,
        &overlong.NotesLine1.length, &overlong.NotesLine2.length}) {
    *length = 255;
  }
  overlong.NotesLine1.chars.fill('N');
  overlong.NotesLine2.chars.fill('M');
  overlong.EcrModel.chars.fill('E');
  DumpHeader corrupted = valid;
  corrupted.Signature[5] ^= 0x20;
  DumpHeader oldVersion = valid;
  oldVersion.Version = {0x09, 0x01};  // 265
  const HeaderText empty{.model = "", .serial = "", .date = "", .notes1 = "", .notes2 = ""};

  const struct {
    const char* name;
    DumpHeader header;
    std::size_t bytes;       // of the header written; the rest of the file is records
    const char* message;     // on row 11, or empty for none
    bool shown;              // the information and the count line are written
    HeaderText information;  // when shown
  } rows[] = {
      {.name = "valid",
       .header = valid,
       .bytes = kDumpHeaderSize,
       .message = "",
       .shown = true,
       .information = {}},
      {.name = "length bytes of 255",
       .header = overlong,
       .bytes = kDumpHeaderSize,
       .message = "",
       .shown = true,
       .information = {.model = "EEEEEEEEEE",
                       .serial = "123456",  // the text ends at its first NUL
                       .date = "03-21-1994",
                       .notes1 = std::string(40, 'N'),
                       .notes2 = std::string(40, 'M')}},
      {.name = "damaged signature",
       .header = corrupted,
       .bytes = kDumpHeaderSize,
       .message = " is corrupted",
       .shown = true,
       .information = empty},
      {.name = "version 265",
       .header = oldVersion,
       .bytes = kDumpHeaderSize,
       .message = " is incorrect version",
       .shown = true,
       .information = empty},
      {.name = "143 bytes",
       .header = valid,
       .bytes = kDumpHeaderSize - 1,
       .message = "Error reading dump file information header",
       .shown = false,
       .information = empty},
      {.name = "empty file",
       .header = valid,
       .bytes = 0,
       .message = "Error reading dump file information header",
       .shown = false,
       .information = empty},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    WriteBytes(Dir() / "FILE.DMP", &row.header, row.bytes);
    const bool withMessage = std::strlen(row.message) > 0;
    if (withMessage) {
      Run({{' '}, {kKeyF10, kKeyEsc}});
      EXPECT_NE(TextOf(Before(0), 1, 11, 80).find(row.message), std::string::npos)
          << TextOf(Before(0), 1, 11, 80);
    } else {
      Run({{kKeyF10, kKeyEsc}});
    }
    const host::TextMemory& after = Before(withMessage ? 1 : 0);
    if (row.shown) {
      // A field's text ends at its first NUL; the blanks of the field follow it.
      ExpectInfo(after, row.information, "1 of 1 entry(s)");
    } else {
      ExpectInfo(after, row.information, "");
    }
    // The file can still be handed to the download, which checks it again.
    EXPECT_EQ(handedOver, std::vector<std::string>{InDir("FILE.DMP")});
    EXPECT_TRUE(InList(after));
    TearDown();
  }
}

TEST_F(DownloadDialogTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheInformation) {
  WriteDump(Dir() / "A.DMP", {.serial = "S-A"});
  WriteDump(Dir() / "B.DMP", {.serial = "S-B"});
  fs::permissions(Dir() / "B.DMP", fs::perms::none);
  // Root reads any file, so the dialog runs in a child that gives up root first.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(77);
    Run({{kKeyDown}, {' '}, {kKeyF10, kKeyEsc}});
    const bool reported =
        TextOf(Before(1), 1, 11, 80).find("Error opening file ") != std::string::npos;
    // The information of A stays; the bar is on B, whose name F10 would pass on.
    const bool unchanged = InfoOf(Before(2)).serial == Padded("S-A", 10) &&
                           InfoOf(Before(2)).count == Padded("1 of 2 entry(s)", 24);
    _exit(reported && unchanged && handedOver == std::vector<std::string>{InDir("B.DMP")} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DownloadDialogTest, UpHeldDownReadsNoHeaderWhileKeysWait) {
  // Files 2 to 9 are damaged: reading any of them would put up a message box.
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "F" + std::to_string(n / 10) + std::to_string(n % 10) + ".DMP";
    if (n == 1 || n == 10) {
      WriteDump(Dir() / name, {.serial = "S" + std::to_string(n)});
    } else {
      const char junk[kDumpHeaderSize] = {};
      WriteBytes(Dir() / name, junk, sizeof junk);
    }
  }
  Run({{kKeyEnd},
       {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp},
       {kKeyF10, kKeyEsc},
       // Spare keys, so that a message box that should not be there cannot keep the dialog
       // open for ever.
       {kKeyEnter},
       {kKeyEsc}});
  ExpectInfo(Before(1), {.serial = "S10"}, "10 of 10 entry(s)");
  EXPECT_EQ(WindowStackSize(), 0u);
  ExpectInfo(Before(2), {.serial = "S1"}, "1 of 10 entry(s)");
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("F01.DMP")});
}

TEST_F(DownloadDialogTest, AKeyAfterSkippedUpsCatchesTheInformationUp) {
  WriteDump(Dir() / "A.DMP", {.serial = "S-A"});
  WriteDump(Dir() / "B.DMP", {.serial = "S-B"});
  WriteDump(Dir() / "C.DMP", {.serial = "S-C"});
  // The last Up has F10 waiting behind it: F10 sends the file under the bar, not C.
  Run({{kKeyEnd}, {kKeyUp, kKeyUp, kKeyF10}, {kKeyEsc}});
  ExpectInfo(Before(2), {.serial = "S-A"}, "1 of 3 entry(s)");
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("A.DMP")});
}

// The dialog opens in the list when there is a file; both chains end on the dialog's page.
TEST_F(DownloadDialogTest, F1OpensTheHelpChainOfTheSection) {
  WriteDump(Dir() / "A.DMP");
  const HelpChainCase cases[] = {
      {"dump file list", {}, kPickListKeysPage, 3, kDownloadDialogPage},
      {"dump file path", {kKeyTab}, kDumpFilePathPage, 4, kDownloadDialogPage},
  };
  for (const HelpChainCase& c : cases) {
    Run(HelpChainSteps(c));
    ExpectHelpChain(c, Before(1), Before(static_cast<std::size_t>(c.pages)));
  }
}

TEST_F(DownloadDialogTest, NoDumpFilesSendsTheFocusBackToThePathField) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing directory" : "empty directory");
    SetUp();
    std::ofstream(Dir() / "README") << "x";
    if (missing) Configuration().dumpPath.Set(InDir("nowhere"));
    // F10 in both sections does nothing; Tab into the list comes straight back.
    Run({{kKeyF10}, {kKeyTab}, {kKeyF10}, {kKeyEsc}});
    for (std::size_t step = 0; step < 4; ++step) {
      SCOPED_TRACE(step);
      EXPECT_TRUE(InPathField(Before(step)));
      EXPECT_EQ(ListLine(Before(step), 2), Padded("           No dump files found on", 45));
      EXPECT_EQ(ListLine(Before(step), 3), Padded("        the specified dump file path", 45));
      EXPECT_EQ(InfoOf(Before(step)).count, Padded("", 24));
    }
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(WindowStackSize(), 0u);
    TearDown();
  }
}

TEST_F(DownloadDialogTest, TabReadsAChangedPathAgainAndOnlyThen) {
  const fs::path other = Dir() / "other";
  fs::create_directories(other);
  WriteDump(Dir() / "A.DMP", {.serial = "S-A"});
  WriteDump(Dir() / "B.DMP", {.serial = "S-B"});
  for (const char* name : {"X.DMP", "Y.DMP", "Z.DMP"}) WriteDump(other / name, {.serial = name});
  // The field's text goes on with "/other/" (a trailing "/" as well).
  const std::vector<host::Keystroke> typed{kKeyEnd, '/', 'o', 't', 'h', 'e', 'r', '/'};
  Run({{kKeyDown},      // 0: bar on B
       {kKeyTab},       // 1: to the path field
       {kKeyTab},       // 2: back, unchanged: the bar stays on B
       {kKeyShiftTab},  // 3: to the path field
       typed,           // 4: a new path with a trailing "/"
       {kKeyF10},       // 5: F10 before the list is read again: still B
       {kKeyTab},       // 6: the list of the new path, bar on X
       {kKeyDown},      // 7: Y
       {kKeyEnter},     // 8: Enter moves on like Tab
       {kKeyTab},       // 9: the same path: not read again, bar on Y
       {kKeyF10, kKeyEsc}});
  ExpectInfo(Before(1), {.serial = "S-B"}, "2 of 2 entry(s)");
  EXPECT_TRUE(InPathField(Before(2)));
  EXPECT_TRUE(InList(Before(3)));
  ExpectInfo(Before(3), {.serial = "S-B"}, "2 of 2 entry(s)");
  EXPECT_TRUE(InPathField(Before(4)));
  EXPECT_TRUE(InPathField(Before(6)));
  EXPECT_EQ(TextOf(Before(6), 14, 4, 54), Padded(other.string() + "/", 54));
  ExpectInfo(Before(6), {.serial = "S-B"}, "2 of 2 entry(s)");
  EXPECT_TRUE(InList(Before(7)));
  ExpectInfo(Before(7), {.serial = "X.DMP"}, "1 of 3 entry(s)");
  EXPECT_EQ(ListLine(Before(7), 1).substr(3, 5), "X    ");
  EXPECT_EQ(ListLine(Before(7), 4), std::string(45, ' '));  // the old list is blanked
  ExpectInfo(Before(8), {.serial = "Y.DMP"}, "2 of 3 entry(s)");
  EXPECT_TRUE(InPathField(Before(9)));
  EXPECT_TRUE(InList(Before(10)));
  ExpectInfo(Before(10), {.serial = "Y.DMP"}, "2 of 3 entry(s)");
  EXPECT_EQ(AttrOf(Before(10), 20, 16), Scheme.PickListBar);
  EXPECT_EQ(handedOver, (std::vector<std::string>{InDir("B.DMP"), (other / "Y.DMP").string()}));
  // Editing the field does not change the configuration.
  EXPECT_EQ(Configuration().dumpPath.Get(), Dir().string());
}

TEST_F(DownloadDialogTest, TheConfiguredPathLosesItsTrailingSlashesOrBecomesTheCurrentOne) {
  WriteDump(Dir() / "A.DMP");
  Configuration().dumpPath.Set(Dir().string() + "//");
  Run({{kKeyF10, kKeyEsc}});
  EXPECT_EQ(Configuration().dumpPath.Get(), Dir().string());
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("A.DMP")});

  const fs::path previous = fs::current_path();
  fs::current_path(Dir());
  Configuration().dumpPath.Set("");
  Run({{kKeyF10, kKeyEsc}});
  fs::current_path(previous);
  EXPECT_EQ(Configuration().dumpPath.Get(), fs::canonical(Dir()).string());
  EXPECT_EQ(handedOver, std::vector<std::string>{(fs::canonical(Dir()) / "A.DMP").string()});
}

TEST_F(DownloadDialogTest, AwkwardNamesAreListedAndOpenedWhole) {
  const std::string longName = std::string(150, 'L') + ".dmp";
  WriteDump(Dir() / "MY FILE.DMP", {.serial = "blanks"});
  WriteDump(Dir() / "d\xC3\xA9j\xC3\xA0.DMP", {.serial = "accents"});
  WriteDump(Dir() / longName, {.serial = "long"});
  Run({{kKeyDown}, {kKeyDown}, {kKeyF10, kKeyEsc}});
  // Name order: "L..." before "MY FILE" before the accented name (bytes above 7Fh).
  ExpectInfo(Before(0), {.serial = "long"}, "1 of 3 entry(s)");
  ExpectInfo(Before(1), {.serial = "blanks"}, "2 of 3 entry(s)");
  ExpectInfo(Before(2), {.serial = "accents"}, "3 of 3 entry(s)");
  // The long name is shortened on its line, which keeps its 39 columns.
  EXPECT_EQ(ListLine(Before(0), 1).substr(3, 16), "LLL...LL dmp    ");
  EXPECT_EQ(ListLine(Before(0), 2).substr(3, 16), "MY FILE  DMP    ");
  // The UTF-8 name shows as its characters; it is opened by its bytes.
  EXPECT_EQ(ListLine(Before(0), 3).substr(3, 16), "d\x82j\x85     DMP    ");
  EXPECT_EQ(handedOver, std::vector<std::string>{InDir("d\xC3\xA9j\xC3\xA0.DMP")});
}

TEST_F(DownloadDialogTest, TwoThousandFiles) {
  for (int n = 0; n < 2000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "F%04d.DMP", n);
    WriteDump(Dir() / name, {.serial = name});
  }
  Run({{kKeyEnd}, {kKeyUp}, {kKeyEsc}});
  ExpectInfo(Before(0), {.serial = "F0000.DMP"}, "1 of 2000 entry(s)");
  ExpectInfo(Before(1), {.serial = "F1999.DMP"}, "2000 of 2000 entry(s)");
  ExpectInfo(Before(2), {.serial = "F1998.DMP"}, "1999 of 2000 entry(s)");
  EXPECT_EQ(ListLine(Before(2), 4).substr(3, 5), "F1999");
}

}  // namespace

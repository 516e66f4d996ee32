// A full disk for real: the program runs with a limit on the size of the files it writes, set as
// `ulimit -f` sets it (SIGXFSZ at its default, which would kill a program that left it so), so
// that writes fail part way as on a full disk, and each writer tells the user and leaves the files
// as they should be: an upload's group of 512 records, a new dump file's header, and the
// configuration (whose previous file stays whole).
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

#include "tests/support/config_image.h"
#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/setup_session.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kWriteError = "Error writing to ";
constexpr std::string_view kHeaderError = "Error writing information header";
constexpr std::string_view kDeleteIncomplete = "Delete incomplete ";
constexpr std::string_view kUploadDone = "Data upload was successful";
constexpr std::string_view kSaveError = "Error saving configuration to disk";

// Room for the header and 100 records and a little: the 101st record cannot be written.
constexpr long long kRoomForAHundredRecords = kDumpHeaderBytes + 100 * kRecordBytes + 10;
// Less than the 144-byte header, and less than the 150-byte configuration.
constexpr long long kRoomForNoHeader = 100;

// Types `answer` once `text` shows, and waits for what follows it (a box takes every key typed
// before it has gone); false when either did not show.
bool Answer(VtermHarness& terminal, std::string_view text, std::string_view answer,
            const std::function<bool()>& follows) {
  if (!terminal.WaitForText(text)) return false;
  terminal.Type(answer);
  return terminal.WaitUntil(follows);
}

// Room for 612 records and a little.
constexpr long long kRoomForAGroupAndAHundred = kRoomForAHundredRecords + 512 * kRecordBytes;

struct GroupRow {
  const char* name;
  std::string_view answer;  // to the delete question
  int records = 600;        // that the register sends
  long long room = kRoomForAHundredRecords;
  std::size_t keptRecords = 100;  // in the file kept
};

void PrintTo(const GroupRow& row, std::ostream* out) { *out << row.name; }

class FullDiskUpload : public ::testing::TestWithParam<GroupRow> {};

// The register sends its records; one cannot go to disk whole. The write's message comes, no
// outcome message after it, then the delete question. Kept, the file holds every record
// acknowledged before: what the failed write left of its record is cut off.
TEST_P(FullDiskUpload, ARecordThatCannotBeWrittenIsReportedAndTheUserDecides) {
  const GroupRow& row = GetParam();
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  const std::string source = program.Directory() + "SOURCE.DMP";
  const std::string dumpFile = program.Directory() + "dumps/KAVELLA.DMP";
  ASSERT_TRUE(WriteNumberedDumpFile(source, row.records));
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --answer-timeout 60 --file " + source));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  options.fileSizeLimit = row.room;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(OpenTransferScreen(terminal, Direction::Upload)) << terminal.ScreenDump();
  BeginTransfer(terminal);

  ASSERT_TRUE(terminal.WaitForText(kWriteError)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.ScreenContains("KAVELLA.DMP")) << terminal.ScreenDump();
  terminal.Type(" ");
  ASSERT_TRUE(Answer(terminal, kDeleteIncomplete, row.answer, [&] {
    return TransferScreenClosed(terminal);
  })) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kUploadDone));
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));

  const std::optional<std::string> kept = FileBytes(dumpFile);
  if (row.answer == "y") {
    EXPECT_FALSE(kept);
    return;
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), kDumpHeaderBytes + row.keptRecords * kRecordBytes);
  const std::optional<std::string> sent = FileBytes(source);
  ASSERT_TRUE(sent);
  // The header is the dialog's own; the records are the register's, in order.
  EXPECT_EQ(kept->substr(kDumpHeaderBytes),
            sent->substr(kDumpHeaderBytes, kept->size() - kDumpHeaderBytes))
      << "the records kept are not those sent";
}

std::string GroupRowName(const ::testing::TestParamInfo<GroupRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(FullDisk, FullDiskUpload,
                         ::testing::Values(GroupRow{.name = "Deleted", .answer = "y"},
                                           GroupRow{.name = "Kept", .answer = "n"},
                                           GroupRow{.name = "KeptAfterMoreThanAGroup",
                                                    .answer = "n",
                                                    .records = 700,
                                                    .room = kRoomForAGroupAndAHundred,
                                                    .keptRecords = 612}),
                         GroupRowName);

// F10 in the upload dialog cannot write the new file's header: the message, and the dialog
// stays without a transfer screen; what the disk took is no dump file.
TEST(FullDiskHeader, TheHeaderThatCannotBeWrittenIsReportedAndNoTransferBegins) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  // No register is needed: the port is never opened.
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  options.fileSizeLimit = kRoomForNoHeader;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  terminal.Type("u");
  ASSERT_TRUE(terminal.WaitForText(kDialogKeys)) << terminal.ScreenDump();
  terminal.Type(key::kF10);
  ASSERT_TRUE(Answer(terminal, kHeaderError, " ", [&] { return UploadDialogBack(terminal); }))
      << terminal.ScreenDump();
  EXPECT_TRUE(terminal.ScreenContains(kDialogKeys)) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kUploadTitle)) << terminal.ScreenDump();
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));

  // The file whose header could not be written is not left to pass for a damaged dump.
  EXPECT_FALSE(FileBytes(program.Directory() + "dumps/KAVELLA.DMP"));
}

enum class NoRoom { FileSizeLimit, DirectoryInPlaceOfTheNewFile };

struct SaveRow {
  const char* name;
  NoRoom noRoom;
};

void PrintTo(const SaveRow& row, std::ostream* out) { *out << row.name; }

class FullDiskSave : public ::testing::TestWithParam<SaveRow> {};

// COM4 chosen and saved with F10 and Yes where the new file cannot be written: the message,
// and the previous file whole, with nothing left beside it.
TEST_P(FullDiskSave, ASaveThatCannotBeWrittenKeepsThePreviousFileWhole) {
  const SaveRow& row = GetParam();
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  const std::string previous = SoundConfiguration();
  ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", previous));
  LaunchOptions options = ProgramIn(program);
  if (row.noRoom == NoRoom::FileSizeLimit) {
    options.fileSizeLimit = kRoomForNoHeader;
  } else {
    ASSERT_TRUE(program.MakeDirectory("KAVELLA.CFG.NEW"));
  }
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  terminal.Type("s");
  ASSERT_TRUE(terminal.WaitForText(kPathHint)) << terminal.ScreenDump();
  // To the serial ports, where 4 selects COM4; then F10 and Yes.
  terminal.Type("\t\t\t\t4");
  terminal.Type(key::kF10);
  ASSERT_TRUE(Answer(terminal, kSaveQuestion, "y", [&] {
    return terminal.ScreenContains(kSaveError);
  })) << terminal.ScreenDump();
  // The main menu describes its Setup item on the status line once the box has gone.
  ASSERT_TRUE(Answer(terminal, kSaveError, " ", [&] {
    return terminal.RowText(terminal.Rows()).find(kSetupHint) != std::string::npos;
  })) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains("Configuration saved to ")) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kSetupHint)) << terminal.ScreenDump();
  terminal.Type(key::kEsc);
  ASSERT_TRUE(Answer(terminal, kQuitMenuAbout, "y", [&] { return terminal.OutputEnded(); }))
      << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));

  EXPECT_EQ(FileBytes(program.Directory() + "KAVELLA.CFG"), previous);
  if (row.noRoom == NoRoom::FileSizeLimit) {
    EXPECT_FALSE(FileBytes(program.Directory() + "KAVELLA.CFG.NEW")) << "the new file was left";
  }
}

std::string SaveRowName(const ::testing::TestParamInfo<SaveRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(FullDisk, FullDiskSave,
                         ::testing::Values(SaveRow{.name = "FileSizeLimit",
                                                   .noRoom = NoRoom::FileSizeLimit},
                                           SaveRow{.name = "DirectoryInPlaceOfTheNewFile",
                                                   .noRoom = NoRoom::DirectoryInPlaceOfTheNewFile}),
                         SaveRowName);

}  // namespace
}  // namespace e2e

// The last good backup through the full screen: an upload over an existing dump file, agreed
// to in the dialog, replaces it only once the upload is whole, or when the user keeps an
// incomplete one with No. A cancel, a failure answered with Yes and a killed program leave it
// byte for byte; whatever is kept holds every block the register was told had arrived.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOverwrite = "KAVELLA.DMP exists already, overwrite?";
// Stands for "the byte count shows at least 20 blocks": the count runs on, and a look at the
// screen may miss any one figure.
constexpr std::string_view kTwentyBlocksIn = "<20 blocks in>";
constexpr std::string_view kUploaded = "bytes uploaded - ";
constexpr std::string_view kCancelBox = "Press  F9  to cancel the data transfer";
constexpr std::string_view kDeleteIncomplete = "Delete incomplete ";
constexpr std::string_view kTooManyRetries = "Upload cancelled after too many retries";
constexpr std::string_view kUploadDone = "Data upload was successful";

// Something shown and the keys that answer it.
struct Step {
  std::string_view text;
  std::string_view keys;
};

enum class Left { OldBackup, AcknowledgedRecords, AllRecords };

struct BackupRow {
  const char* name;
  std::string faults = "";  // the register simulator's
  std::vector<Step> steps;
  bool killed = false;  // the program is killed with SIGKILL after the steps
  Left left;
  bool linked = false;  // the dump file's name is a link to the backup in another folder
  // F9 ends the upload at a good block that is stored but, cancelled, never acknowledged.
  int unacknowledged = 0;
};

void PrintTo(const BackupRow& row, std::ostream* out) { *out << row.name; }

// The register's count of the blocks the PC acknowledged, from its report.
int RecordsSent(const std::string& report) {
  constexpr std::string_view kLabel = "records sent: ";
  const std::size_t at = report.find(kLabel);
  return at == std::string::npos ? -1 : std::stoi(report.substr(at + kLabel.size()));
}

// The byte count on the upload screen, or -1 before the link is established.
long long BytesUploaded(const VtermHarness& terminal) {
  for (int row = 1; row <= terminal.Rows(); ++row) {
    const std::string text = terminal.RowText(row);
    const std::size_t at = text.find(kUploaded);
    if (at != std::string::npos) return std::atoll(text.c_str() + at + kUploaded.size());
  }
  return -1;
}

class UploadOverABackup : public ::testing::TestWithParam<BackupRow> {};

TEST_P(UploadOverABackup, ReplacesTheBackupOnlyWithWhatTheUserKeeps) {
  const BackupRow& row = GetParam();
  constexpr int kRecords = 600;  // at the line's pace, about a minute: time to act meanwhile
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  ASSERT_TRUE(program.MakeDirectory("real"));
  const std::string source = program.Directory() + "SOURCE.DMP";
  const std::string dumpFile = program.Directory() + "dumps/KAVELLA.DMP";
  const std::string backup = row.linked ? program.Directory() + "real/KAVELLA.DMP" : dumpFile;
  if (row.linked) fs::create_symlink("../real/KAVELLA.DMP", dumpFile);
  ASSERT_TRUE(WriteNumberedDumpFile(source, kRecords));
  ASSERT_TRUE(WriteDumpFileWithBody(backup, std::string(3 * kRecordBytes, 'B')));
  const std::optional<std::string> old = FileBytes(backup);

  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --answer-timeout 60 --file " + source + " " + row.faults));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  terminal.Type("u");
  ASSERT_TRUE(terminal.WaitForText(kDialogKeys)) << terminal.ScreenDump();
  terminal.Type(key::kF10);
  ASSERT_TRUE(terminal.WaitForText(kOverwrite)) << terminal.ScreenDump();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitForText(kUploadTitle)) << terminal.ScreenDump();
  BeginTransfer(terminal);
  for (const Step& step : row.steps) {
    if (step.text == kTwentyBlocksIn) {
      ASSERT_TRUE(terminal.WaitUntil([&] {
        return BytesUploaded(terminal) >= static_cast<long long>(20 * kRecordBytes);
      })) << terminal.ScreenDump();
      EXPECT_EQ(FileBytes(backup), old) << "replaced before the end";
    } else {
      ASSERT_TRUE(terminal.WaitForText(step.text)) << step.text << "\n" << terminal.ScreenDump();
    }
    terminal.Type(step.keys);
  }
  if (row.killed) {
    terminal.Kill();
  } else {
    ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  }
  std::string report;
  simulator.Stop(report);

  const std::string temporary = fs::path(backup).parent_path() / ".KAVELLA.DMP.part";
  if (row.linked) {
    EXPECT_TRUE(fs::is_symlink(dumpFile)) << "the link was replaced";
  }
  const std::optional<std::string> after = FileBytes(backup);
  ASSERT_TRUE(after);
  const int sent = RecordsSent(report);
  switch (row.left) {
    case Left::OldBackup:
      EXPECT_EQ(after, old) << report;
      break;
    case Left::AcknowledgedRecords:
      ASSERT_GT(sent, 0) << report;
      EXPECT_EQ(after->size(), kDumpHeaderBytes + (sent + row.unacknowledged) * kRecordBytes)
          << report;
      break;
    case Left::AllRecords:
      EXPECT_EQ(after->size(), kDumpHeaderBytes + kRecords * kRecordBytes) << report;
      break;
  }
  if (row.left != Left::OldBackup) {
    EXPECT_TRUE(after->substr(kDumpHeaderBytes) ==
                NumberedBody(static_cast<int>((after->size() - kDumpHeaderBytes) / kRecordBytes)))
        << "not the register's records in its order";
  }
  if (!row.killed) {
    EXPECT_FALSE(fs::exists(temporary)) << "the temporary was left";
    return;
  }
  // Killed between a record's write and its ACK, the temporary holds one more than the register
  // counts; never fewer.
  const std::optional<std::string> partial = FileBytes(temporary);
  ASSERT_TRUE(partial);
  const auto records = static_cast<int>((partial->size() - kDumpHeaderBytes) / kRecordBytes);
  EXPECT_GE(records, sent) << report;
  EXPECT_LE(records, sent + 1) << report;
  EXPECT_TRUE(partial->substr(kDumpHeaderBytes) == NumberedBody(records));
}

const std::string kEsc(key::kEsc);
const std::string kF9(key::kF9);

INSTANTIATE_TEST_SUITE_P(
    Backups, UploadOverABackup,
    ::testing::Values(
        BackupRow{.name = "CancelledWithF9ThenDeleted",
                  .steps = {{kTwentyBlocksIn, kEsc}, {kCancelBox, kF9}, {kDeleteIncomplete, "y"}},
                  .left = Left::OldBackup},
        BackupRow{.name = "CancelledWithF9ThenKept",
                  .steps = {{kTwentyBlocksIn, kEsc}, {kCancelBox, kF9}, {kDeleteIncomplete, "n"}},
                  .left = Left::AcknowledgedRecords,
                  .unacknowledged = 1},
        BackupRow{.name = "FailedThenDeleted",
                  .faults = "--bad-check 30 --bad-check-sends 4",
                  .steps = {{kTooManyRetries, " "}, {kDeleteIncomplete, "y"}},
                  .left = Left::OldBackup},
        BackupRow{.name = "FailedThenKept",
                  .faults = "--bad-check 30 --bad-check-sends 4",
                  .steps = {{kTooManyRetries, " "}, {kDeleteIncomplete, "n"}},
                  .left = Left::AcknowledgedRecords},
        BackupRow{.name = "KilledMidUpload",
                  .steps = {{kTwentyBlocksIn, ""}},
                  .killed = true,
                  .left = Left::OldBackup},
        BackupRow{.name = "FailedThroughALink",
                  .faults = "--bad-check 30 --bad-check-sends 4",
                  .steps = {{kTooManyRetries, " "}, {kDeleteIncomplete, "y"}},
                  .left = Left::OldBackup,
                  .linked = true},
        BackupRow{.name = "CompletedThroughALink",
                  .faults = "--unpaced",
                  .steps = {{kUploadDone, " "}},
                  .left = Left::AllRecords,
                  .linked = true}),
    [](const ::testing::TestParamInfo<BackupRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e

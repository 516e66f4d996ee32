// Every fault the register simulator can make, for the upload and for the download, through the
// whole program on a real terminal and a real pseudo-terminal: the messages shown in their
// order, each within its time-out, and what lies on disk afterwards. Across the table the
// program never crashes, never hangs past a time-out, never stores a record that failed its
// check digits and never calls an incomplete transfer a success.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr std::string_view kUploadDone = "Data upload was successful";
constexpr std::string_view kDownloadDone = "Download was successful";
constexpr std::string_view kHeaderTimeout = "Timeout receiving header block";
constexpr std::string_view kBlockStartTimeout = "Timeout receiving block start code";
constexpr std::string_view kBlockTimeout = "Timeout receiving data block";
constexpr std::string_view kRetryTimeout = "Timeout receiving data block after error";
constexpr std::string_view kTooManyRetries = "Upload cancelled after too many retries";
constexpr std::string_view kEnquiryFailed = "Timeout transmitting header block";
constexpr std::string_view kAckTimeout = "Timeout waiting for acknowledge";
constexpr std::string_view kBlockNotSent = "Timeout transmitting data block";
constexpr std::string_view kTooManyErrors = "Transmission cancelled, too many errors";
constexpr std::string_view kNoResponse = "No response to download enquiry, retry";
constexpr std::string_view kDeleteIncomplete = "Delete incomplete ";
constexpr std::string_view kCancelBox = "Press  F9  to cancel the data transfer";
// What a lost device may add after the outcome (a box of the serial layer's own).
constexpr std::string_view kDisconnected = "was disconnected";

// One thing the program shows, and the key that answers it: any key for a message box, Y or N
// for a question.
struct Shown {
  std::string_view text;
  std::string_view answer = " ";
  // Where random bytes and timing decide between endings, the others that count as this step.
  std::vector<std::string_view> orTexts = {};
  // A step that only some of those endings have: the transfer screen may close instead.
  bool mayNotCome = false;
};

struct FaultRow {
  const char* name;
  Direction direction;
  std::string faults;  // the simulator's fault options
  int records = 20;    // in the register (upload) or in the dump file (download)
  std::vector<Shown> shown;
  // The limit from F10 to the first thing shown. Rows without a time-out take a few seconds
  // of the line; the limit leaves a loaded machine a wide margin, and a time-out that should
  // not be there shows as the wrong message. Rows of a 10-second time-out take kTimeoutRow.
  std::chrono::seconds within = 20s;
  // Upload: the records in the dump file afterwards, -1 when it is gone. Download: the records
  // the register took (its own file); the PC's dump file never changes.
  int recordsAfter = 0;
  // The register pulls its plug: the serial layer may add a box of its own about the lost
  // device, after the outcome or after the transfer screen has closed.
  bool lineLost = false;
  // Upload: Esc is typed once, with the F10 that starts the upload; the cancel box then holds
  // a block's ACK up until it closes by itself.
  bool escWithF10 = false;
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

constexpr std::chrono::seconds kTimeoutRow = 25s;  // a 10-second time-out and a wide margin

// The check digits of numbered record k sent as block k (sequence "0" + k mod 10) hold a
// letter, so that their lower-case form differs from the right one.
bool CheckDigitsHaveLetter(int k) {
  unsigned sum = static_cast<unsigned>('0' + k % 10);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char byte : NumberedRecord(k)) {
    const auto value = static_cast<unsigned char>(byte);
    sum += static_cast<unsigned char>(kHex[value >> 4]);
    sum += static_cast<unsigned char>(kHex[value & 15]);
  }
  const unsigned check = (256 - sum % 256) % 256;
  return (check >> 4) > 9 || (check & 15) > 9;
}

// The first block (from 1) whose check digits hold a letter.
int LowerCaseBlock() {
  int k = 0;
  while (!CheckDigitsHaveLetter(k)) ++k;
  return k + 1;
}

// "1,2,...,count": every block of the register.
std::string EveryBlock(int count) {
  std::string blocks = "1";
  for (int block = 2; block <= count; ++block) blocks += "," + std::to_string(block);
  return blocks;
}

std::vector<FaultRow> FaultRows() {
  const std::string lowerCase = std::to_string(LowerCaseBlock());
  const std::string everyBlock = EveryBlock(20);
  const Shown keep{kDeleteIncomplete, "n"};
  const Shown remove{kDeleteIncomplete, "y"};
  return {
      // The upload: the register sends.
      {.name = "UploadCompletes",
       .direction = Direction::Upload,
       .faults = "",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadHeaderOneDigitOff",
       .direction = Direction::Upload,
       .faults = "--bad-header",
       .shown = {{kHeaderTimeout}, keep},
       .recordsAfter = 0},
      {.name = "UploadBadCheckOnce",
       .direction = Direction::Upload,
       .faults = "--bad-check 3 --bad-check-sends 1",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadBadCheckTwice",
       .direction = Direction::Upload,
       .faults = "--bad-check 3 --bad-check-sends 2",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadBadCheckThreeTimes",
       .direction = Direction::Upload,
       .faults = "--bad-check 3 --bad-check-sends 3",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The fourth refusal ends it; the group of 512 written before stays, the block does not.
      {.name = "UploadBadCheckFourTimes",
       .direction = Direction::Upload,
       .faults = "--bad-check 530 --bad-check-sends 4",
       .records = 600,
       .shown = {{kTooManyRetries}, keep},
       .recordsAfter = 512},
      {.name = "UploadLowerCaseCheckDigits",
       .direction = Direction::Upload,
       .faults = "--lower-check " + lowerCase + " --bad-check-sends 1",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadLowerCaseCheckDigitsEverySend",
       .direction = Direction::Upload,
       .faults = "--lower-check " + lowerCase + " --bad-check-sends 4",
       .shown = {{kTooManyRetries}, remove},
       .recordsAfter = -1},
      // Three NAKs for every block, and each fourth send taken.
      {.name = "UploadNakStorm",
       .direction = Direction::Upload,
       .faults = "--bad-check " + everyBlock + " --bad-check-sends 3",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadNoAnswerAtAll",
       .direction = Direction::Upload,
       .faults = "--mute",
       .shown = {{kHeaderTimeout}, remove},
       .within = kTimeoutRow,
       .recordsAfter = -1},
      {.name = "UploadStallBeforeTheFirstBlock",
       .direction = Direction::Upload,
       .faults = "--stall-after 0",
       .shown = {{kBlockStartTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "UploadStallBetweenBlocks",
       .direction = Direction::Upload,
       .faults = "--stall-after 520",
       .records = 600,
       .shown = {{kBlockStartTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 512},
      {.name = "UploadStallWithinABlock",
       .direction = Direction::Upload,
       .faults = "--stall-after 5 --stall-partial",
       .shown = {{kBlockTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "UploadStallBeforeARepeat",
       .direction = Direction::Upload,
       .faults = "--bad-check 4 --stall-after-nak",
       .shown = {{kRetryTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      // A pulled plug ends the wait at once. The half block sent before it reaches the PC
      // only if the PC has read it before the line dropped (a pseudo-terminal's hang-up
      // discards what is unread); without it, the wait was still for the block start.
      {.name = "UploadHangUpWithinABlock",
       .direction = Direction::Upload,
       .faults = "--hangup-after 5 --stall-partial",
       .shown = {{.text = kBlockTimeout, .orTexts = {kBlockStartTimeout}}, keep},
       .recordsAfter = 0,
       .lineLost = true},
      // 1000 random bytes as fast as the line takes them, more than both rings hold, then
      // nothing: the PC skips what is neither STX nor EOT where a block should start, within
      // the one 10-second wait for it. A random STX that the full ring kept starts a block
      // whose body may never come whole, or fails its check and is answered with NAK; then
      // either no repeat comes, or further random blocks fail until the fourth. Which, the
      // ring's timing decides; every ending is a failure that stores nothing.
      {.name = "UploadFloodLargerThanTheRings",
       .direction = Direction::Upload,
       .faults = "--garbage-after 5 --garbage-bytes 1000",
       .shown = {{.text = kBlockStartTimeout,
                  .orTexts = {kRetryTimeout, kTooManyRetries, kBlockTimeout}},
                 keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      // The cancel box holds an ACK up five seconds; the register sends the block again after
      // four and takes the late ACK as the copy's answer (it waits 10 seconds for one). Every
      // block's first send is bad, so the block after the held one is refused once: a PC that
      // acknowledged the copy too would be a block behind the register from there on, and
      // lose a record.
      {.name = "UploadLateAckWithACopyWaiting",
       .direction = Direction::Upload,
       .faults = "--resend-after 4000 --reply-timeout 10 --bad-check " + EveryBlock(200) +
                 " --bad-check-sends 1",
       .records = 200,
       .shown = {{kUploadDone}},
       .within = kTimeoutRow,
       .recordsAfter = 200,
       .escWithF10 = true},
      // Line noise that reads as EOT just before a block in the middle is no end.
      {.name = "UploadStrayEotBeforeABlock",
       .direction = Direction::Upload,
       .faults = "--stray-eot 10",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The register did not hear the first block's ACK and sends it again: kept once.
      {.name = "UploadFirstAckUnheard",
       .direction = Direction::Upload,
       .faults = "--unheard-ack 1 --resend-after 4000",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // A few stray bytes where a block should start are skipped; no block comes after them.
      {.name = "UploadGarbageBetweenBlocks",
       .direction = Direction::Upload,
       .faults = "--garbage-after 5 --garbage-bytes 20",
       .shown = {{kBlockStartTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},

      // The download: the PC sends, the register answers.
      {.name = "DownloadCompletes",
       .direction = Direction::Download,
       .faults = "",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      {.name = "DownloadHeaderRefused",
       .direction = Direction::Download,
       .faults = "--bad-header",
       .shown = {{kEnquiryFailed}},
       .recordsAfter = 0},
      {.name = "DownloadNakThreeTimes",
       .direction = Direction::Download,
       .faults = "--nak 3 --nak-times 3",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      {.name = "DownloadNakFourTimes",
       .direction = Direction::Download,
       .faults = "--nak 3 --nak-times 4",
       .shown = {{kTooManyErrors}},
       .recordsAfter = 2},
      {.name = "DownloadNakStorm",
       .direction = Direction::Download,
       .faults = "--nak " + everyBlock + " --nak-times 3",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      // No answer to the header block: the user is asked, and No gives up.
      {.name = "DownloadNoAnswerAtAll",
       .direction = Direction::Download,
       .faults = "--mute",
       .shown = {{kNoResponse, "n"}, {kEnquiryFailed}},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "DownloadStallAtTheFirstBlock",
       .direction = Direction::Download,
       .faults = "--stall-after 0",
       .shown = {{kAckTimeout}, {kBlockNotSent}},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "DownloadStallBetweenBlocks",
       .direction = Direction::Download,
       .faults = "--stall-after 5",
       .shown = {{kAckTimeout}, {kBlockNotSent}},
       .within = kTimeoutRow,
       .recordsAfter = 5},
      {.name = "DownloadStallAfterANak",
       .direction = Direction::Download,
       .faults = "--nak 3 --stall-after-nak",
       .shown = {{kAckTimeout}, {kBlockNotSent}},
       .within = kTimeoutRow,
       .recordsAfter = 2},
      {.name = "DownloadHangUpWithinABlock",
       .direction = Direction::Download,
       .faults = "--hangup-after 5",
       .shown = {{kAckTimeout}, {kBlockNotSent}},
       .recordsAfter = 5,
       .lineLost = true},
      // Every stray byte in place of an answer is a refusal, and the block goes again; the
      // PC empties its ring before each send, so whether the flood still runs when the
      // fourth send waits for its answer (too many errors) or has ended (no answer), the
      // timing decides.
      {.name = "DownloadFloodLargerThanTheRings",
       .direction = Direction::Download,
       .faults = "--garbage-after 5 --garbage-bytes 1000",
       .shown = {{.text = kTooManyErrors, .orTexts = {kAckTimeout}},
                 {.text = kBlockNotSent, .mayNotCome = true}},
       .within = kTimeoutRow,
       .recordsAfter = 5},
      {.name = "DownloadGarbageBetweenBlocks",
       .direction = Direction::Download,
       .faults = "--garbage-after 5 --garbage-bytes 20",
       .shown = {{kAckTimeout}, {kBlockNotSent}},
       .within = kTimeoutRow,
       .recordsAfter = 5},
  };
}

bool IsSuccess(std::string_view text) { return text == kUploadDone || text == kDownloadDone; }

class FaultMatrix : public ::testing::TestWithParam<FaultRow> {
 protected:
  // Waits for `shown` (with `orClosed`, also for the transfer screen to close), answering the
  // box of a lost device on the way, and notes any success message of a row that expects none.
  // False when neither came by `limit`.
  bool AwaitShown(VtermHarness& terminal, const Shown& shown, std::chrono::milliseconds limit,
                  bool orClosed = false) {
    return terminal.WaitUntil(
        [&] {
          NoteOnTheWay(terminal);
          return Showing(terminal, shown) || (orClosed && TransferScreenClosed(terminal));
        },
        limit);
  }

  // Waits for the transfer screen to close, answering the box of a lost device on the way.
  bool AwaitClosed(VtermHarness& terminal) {
    return terminal.WaitUntil([&] {
      NoteOnTheWay(terminal);
      return TransferScreenClosed(terminal);
    });
  }

  static bool Showing(VtermHarness& terminal, const Shown& shown) {
    return terminal.ScreenContains(shown.text) || AnyShown(terminal, shown.orTexts);
  }

  static bool AnyShown(VtermHarness& terminal, const std::vector<std::string_view>& texts) {
    for (const std::string_view text : texts) {
      if (terminal.ScreenContains(text)) return true;
    }
    return false;
  }

  // A success message where none belongs is noted; the box of a lost device is answered once
  // (the program shows it once a transfer), as the box that takes the key hides the cursor
  // until it has gone.
  void NoteOnTheWay(VtermHarness& terminal) {
    if (!succeeds_ &&
        (terminal.ScreenContains(kUploadDone) || terminal.ScreenContains(kDownloadDone))) {
      sawSuccess_ = true;
    }
    if (!answeredDisconnected_ && terminal.ScreenContains(kDisconnected)) {
      std::cout << "[ note ] " << GetParam().name << ": a box says the device was disconnected\n";
      terminal.Type(" ");
      answeredDisconnected_ = true;
    }
  }

  bool succeeds_ = false;
  bool sawSuccess_ = false;
  bool answeredDisconnected_ = false;
};

TEST_P(FaultMatrix, ShowsItsMessagesInTimeAndLeavesTheFilesAsTheyShouldBe) {
  const FaultRow& row = GetParam();
  for (const Shown& shown : row.shown) succeeds_ = succeeds_ || IsSuccess(shown.text);
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  ASSERT_TRUE(program.MakeDirectory("dumps"));
  const std::string source = program.Directory() + "SOURCE.DMP";
  const std::string dumpFile = program.Directory() + "dumps/KAVELLA.DMP";
  const std::string received = program.Directory() + "RECEIVED.DMP";
  ASSERT_TRUE(
      WriteNumberedDumpFile(row.direction == Direction::Upload ? source : dumpFile, row.records));
  const std::optional<std::string> before = FileBytes(dumpFile);

  RegisterSimulator simulator;
  const std::string job = row.direction == Direction::Upload ? "--job 996 --file " + source
                                                             : "--job 998 --out " + received;
  ASSERT_TRUE(simulator.Start(job + " --answer-timeout 60 " + row.faults));
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory() + "dumps";
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(OpenTransferScreen(terminal, row.direction)) << terminal.ScreenDump();

  // Esc after F10 waits for the first good block's cancel check; the box stands five seconds.
  if (row.escWithF10) {
    terminal.Type(std::string(key::kF10) + std::string(key::kEsc));
  } else {
    BeginTransfer(terminal);
  }
  const auto began = Steady::now();
  if (row.escWithF10) {
    ASSERT_TRUE(terminal.WaitForText(kCancelBox)) << terminal.ScreenDump();
  }
  std::chrono::milliseconds limit = row.within;
  for (const Shown& shown : row.shown) {
    ASSERT_TRUE(AwaitShown(terminal, shown, limit, shown.mayNotCome))
        << "\"" << shown.text << "\" did not show within " << limit.count() << " ms\n"
        << terminal.ScreenDump();
    if (!Showing(terminal, shown)) continue;  // it did not come: the screen has closed
    if (&shown == &row.shown.front()) {
      std::cout
          << "[ measured ] " << row.name << ": first message after "
          << std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - began).count()
          << " ms\n";
    }
    terminal.Type(shown.answer);
    limit = kWaitLimit;
  }
  // What follows the last box: the dialog or the main menu, after any box of a lost device.
  ASSERT_TRUE(AwaitClosed(terminal)) << terminal.ScreenDump();
  EXPECT_FALSE(sawSuccess_) << "a success message for an incomplete transfer";
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
  std::string report;
  simulator.Stop(report);

  if (row.direction == Direction::Upload) {
    const std::optional<std::string> kept = FileBytes(dumpFile);
    if (row.recordsAfter < 0) {
      EXPECT_FALSE(kept) << "the incomplete file was kept\n" << report;
    } else {
      ASSERT_TRUE(kept) << report;
      ASSERT_EQ(kept->size(), kDumpHeaderBytes + row.recordsAfter * kRecordBytes) << report;
      // Only records that passed their check digits, in the register's order.
      EXPECT_TRUE(kept->substr(kDumpHeaderBytes) == NumberedBody(row.recordsAfter)) << report;
    }
  } else {
    EXPECT_EQ(FileBytes(dumpFile), before) << "the download changed its dump file";
    const std::optional<std::string> taken = FileBytes(received);
    ASSERT_TRUE(taken) << report;
    ASSERT_EQ(taken->size(), kDumpHeaderBytes + row.recordsAfter * kRecordBytes) << report;
    EXPECT_TRUE(taken->substr(kDumpHeaderBytes) == NumberedBody(row.recordsAfter)) << report;
  }
}

std::string RowName(const ::testing::TestParamInfo<FaultRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(FaultRows()), RowName);

}  // namespace
}  // namespace e2e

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

#include "tests/support/config_image.h"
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
constexpr std::string_view kBlockMissing = "Upload stopped: a block from the register is missing";
constexpr std::string_view kEndNotSent =
    "Download incomplete: the end was not sent to the register";
// What a lost device may add after the outcome (a box of the serial layer's own).
constexpr std::string_view kDisconnected = "was disconnected";
// The causes the program names after the outcome, where the bytes on the line show one.
constexpr std::string_view kEchoes =
    "The line echoes the PC: use the register's level-converter cable";
constexpr std::string_view kRegisterSending =
    "The register is sending (996): key in 998 for a download";
constexpr std::string_view kRefused = "The register refused the download: it answered NAK";
constexpr std::string_view kEvenParity = "The register uses 7 data bits, even parity (Setup: 8N1)";
constexpr std::string_view kOddOrMarkParity =
    "The register uses 7 data bits, odd/mark parity (Setup: 8N1)";
constexpr std::string_view kOtherSpeed =
    "The line settings or the speed differ from the register's";
constexpr std::string_view kLongerBlocks = "The register's blocks are longer than a 68-byte record";
constexpr std::string_view kShorterBlocks =
    "The register's blocks are shorter than a 68-byte record";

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
  // Upload: the records in the dump file afterwards (a kept file holds every block that was
  // acknowledged), -1 when it is gone. Download: the records
  // the register took (its own file); the PC's dump file never changes.
  int recordsAfter = 0;
  // The register pulls its plug: the serial layer may add a box of its own about the lost
  // device, after the outcome or after the transfer screen has closed.
  bool lineLost = false;
  // Upload: Esc is typed once, with the F10 that starts the upload; the cancel box then holds
  // a block's ACK up until it closes by itself.
  bool escWithF10 = false;
  // The register's job in place of the direction's own: a register keyed to the other one.
  // It then keeps no file: recordsAfter -1.
  std::string job = "";
  // The register's records are 68 bytes of 00h each, as its empty memory gives them.
  bool blankRecords = false;
  // The PC's Setup has 8 data bits and no parity, where its defaults are 7 and odd.
  bool eightBitsNoParity = false;
  // What must never show on the way.
  std::vector<std::string_view> never = {};
  // Once this has shown, the box of the lost device must come.
  std::string_view thenDisconnected = {};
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

// The records of a row's register (upload) or dump file (download).
std::string Body(const FaultRow& row, int records) {
  return row.blankRecords ? std::string(records * kRecordBytes, '\0') : NumberedBody(records);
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
      // The fourth refusal ends it; the 529 blocks acknowledged before stay, the refused one does
      // not.
      {.name = "UploadBadCheckFourTimes",
       .direction = Direction::Upload,
       .faults = "--bad-check 530 --bad-check-sends 4",
       .records = 600,
       .shown = {{kTooManyRetries}, keep},
       .recordsAfter = 529},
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
       .recordsAfter = 520},
      {.name = "UploadStallWithinABlock",
       .direction = Direction::Upload,
       .faults = "--stall-after 5 --stall-partial",
       .shown = {{kBlockTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 5},
      {.name = "UploadStallBeforeARepeat",
       .direction = Direction::Upload,
       .faults = "--bad-check 4 --stall-after-nak",
       .shown = {{kRetryTimeout}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 3},
      // A pulled plug ends the wait at once. The half block sent before it reaches the PC
      // only if the PC has read it before the line dropped (a pseudo-terminal's hang-up
      // discards what is unread); without it, the wait was still for the block start.
      {.name = "UploadHangUpWithinABlock",
       .direction = Direction::Upload,
       .faults = "--hangup-after 5 --stall-partial",
       .shown = {{.text = kBlockTimeout, .orTexts = {kBlockStartTimeout}}, keep},
       .recordsAfter = 5,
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
                 {kOtherSpeed},
                 keep},
       .within = kTimeoutRow,
       .recordsAfter = 5},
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
       .shown = {{kBlockStartTimeout}, {kOtherSpeed}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 5},

      // What real registers and their adapters do, that the PC must take in its stride. Blocks
      // that come without waiting for their ACKs, at the line's pace: the PC's ring would not
      // hold them all at once.
      {.name = "UploadBlocksWithoutWaitingForAcks",
       .direction = Direction::Upload,
       .faults = "--paced --no-ack-wait",
       .records = 10,
       .shown = {{kUploadDone}},
       .recordsAfter = 10},
      // ... and in 32-byte pieces, as a USB adapter delivers them.
      {.name = "UploadBlocksWithoutWaitingInUsbPieces",
       .direction = Direction::Upload,
       .faults = "--no-ack-wait --pieces 32",
       .records = 10,
       .shown = {{kUploadDone}},
       .recordsAfter = 10},
      {.name = "UploadFirstBlockBeforeTheHeadersAck",
       .direction = Direction::Upload,
       .faults = "--first-block-early",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadEotBeforeTheLastAck",
       .direction = Direction::Upload,
       .faults = "--eot-early",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // Bytes right behind the EOT are no block to wait for.
      {.name = "UploadCrLfAfterTheEot",
       .direction = Direction::Upload,
       .faults = "--after-eot CR,LF",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadNulAfterTheEot",
       .direction = Direction::Upload,
       .faults = "--after-eot NUL",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadSecondEotAfterTheEot",
       .direction = Direction::Upload,
       .faults = "--after-eot EOT,FF",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadHeaderAgainAfterTheEot",
       .direction = Direction::Upload,
       .faults = "--after-eot header",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // A stray EOT whose block comes only a while later is no end either.
      {.name = "UploadStrayEotHalfASecondBeforeABlock",
       .direction = Direction::Upload,
       .faults = "--stray-eot 10 --stray-eot-pause 500",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadStrayEotLongBeforeABlock",
       .direction = Direction::Upload,
       .faults = "--stray-eot 10 --stray-eot-pause 900",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // Empty memory under one sequence character: equal blocks that are records each, no
      // copies of one.
      {.name = "UploadEqualRecordsUnderOneSequenceCharacter",
       .direction = Direction::Upload,
       .faults = "--fixed-sequence 0",
       .records = 5,
       .shown = {{kUploadDone}},
       .recordsAfter = 5,
       .blankRecords = true},
      // An adapter waking up puts a byte or two ahead of the header block.
      {.name = "UploadNulBeforeTheHeader",
       .direction = Direction::Upload,
       .faults = "--before-header NUL",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadFfBeforeTheHeader",
       .direction = Direction::Upload,
       .faults = "--before-header FF",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      {.name = "UploadCrLfBeforeTheHeader",
       .direction = Direction::Upload,
       .faults = "--before-header CR,LF",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The register missed the header block's ACK and sends the header block again after its
      // four seconds.
      {.name = "UploadHeaderAckUnheard",
       .direction = Direction::Upload,
       .faults = "--unheard-ack 0 --resend-after 4000",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The start code is not examined, the NAK of a bad block still comes.
      {.name = "UploadOtherStartCodeWithABadBlock",
       .direction = Direction::Upload,
       .faults = "--start-code X --bad-check 3",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The numbering has a gap: nothing past it is stored, the 529 blocks before it stay.
      {.name = "UploadBlockSkipped",
       .direction = Direction::Upload,
       .faults = "--skip-block 530",
       .records = 600,
       .shown = {{kBlockMissing}, {"Block 530 did not arrive; nothing after it was kept"}, keep},
       .recordsAfter = 529},
      // A cable that loops the PC's bytes back, with the register answering too.
      {.name = "UploadThroughAnEchoingLine",
       .direction = Direction::Upload,
       .faults = "--echo",
       .shown = {{kUploadDone}},
       .recordsAfter = 20},
      // The register keys 7 data bits with parity against the PC's 8 and none.
      {.name = "UploadSevenBitsEvenParity",
       .direction = Direction::Upload,
       .faults = "--bit7-parity E",
       .shown = {{kHeaderTimeout}, {kEvenParity}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0,
       .eightBitsNoParity = true},
      // The register sends its header block again every four seconds, as it does unanswered.
      {.name = "UploadAtAnotherSpeed",
       .direction = Direction::Upload,
       .faults = "--wrong-speed --resend-after 4000",
       .shown = {{kHeaderTimeout}, {kOtherSpeed}, keep},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "UploadRecordsOf72Bytes",
       .direction = Direction::Upload,
       .faults = "--record-size 72",
       .shown = {{kTooManyRetries}, {kLongerBlocks}, keep},
       .recordsAfter = 0},
      {.name = "UploadRecordsOf64Bytes",
       .direction = Direction::Upload,
       .faults = "--record-size 64",
       .shown = {{kBlockTimeout}, {kShorterBlocks}, keep},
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
       .shown = {{kEnquiryFailed}, {kRefused}},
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
      // Random bytes in place of the answer: the first ACK or NAK among them is taken, and
      // what is left of the flood when the next block goes answers nothing sent; the block
      // after that has no answer.
      {.name = "DownloadFloodLargerThanTheRings",
       .direction = Direction::Download,
       .faults = "--garbage-after 5 --garbage-bytes 1000",
       .shown = {{kAckTimeout}, {kBlockNotSent}, {kOtherSpeed}},
       .within = kTimeoutRow,
       .recordsAfter = 5},
      {.name = "DownloadGarbageBetweenBlocks",
       .direction = Direction::Download,
       .faults = "--garbage-after 5 --garbage-bytes 20",
       .shown = {{kAckTimeout}, {kBlockNotSent}, {kOtherSpeed}},
       .within = kTimeoutRow,
       .recordsAfter = 5},

      // A noise byte ahead of an ACK: the block is the register's once, whether the register
      // refuses a copy for its sequence character or keeps every good block it gets.
      {.name = "DownloadNoiseBeforeAnAck",
       .direction = Direction::Download,
       .faults = "--noise-before-ack 3",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      {.name = "DownloadNoiseBeforeAnAckToARegisterThatKeepsCopies",
       .direction = Direction::Download,
       .faults = "--noise-before-ack 3 --any-sequence",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      // The register hangs up once it has acknowledged the last block: a success only where
      // the EOT left before the line dropped.
      {.name = "DownloadPlugPulledAfterTheLastAck",
       .direction = Direction::Download,
       .faults = "--hangup-after 20 --hangup-delay 2000",
       .shown = {{.text = kDownloadDone, .orTexts = {kEndNotSent}}},
       .recordsAfter = 20,
       .lineLost = true,
       .thenDisconnected = kEndNotSent},
      // The register opens, then hangs up without answering the header block: no question
      // whether to try again on a device that has gone.
      {.name = "DownloadPlugPulledAtTheHeader",
       .direction = Direction::Download,
       .faults = "--hangup-at-header",
       .shown = {{kEnquiryFailed}},
       .recordsAfter = 0,
       .lineLost = true,
       .never = {kNoResponse},
       .thenDisconnected = kEnquiryFailed},
      {.name = "DownloadThroughAnEchoingLine",
       .direction = Direction::Download,
       .faults = "--echo",
       .shown = {{kDownloadDone}},
       .recordsAfter = 20},
      {.name = "DownloadEchoAndNoRegister",
       .direction = Direction::Download,
       .faults = "--echo --mute",
       .shown = {{kNoResponse, "n"}, {kEnquiryFailed}, {kEchoes}},
       .within = kTimeoutRow,
       .recordsAfter = 0},
      {.name = "DownloadToARegisterKeyedTo996",
       .direction = Direction::Download,
       .faults = "",
       .shown = {{kNoResponse, "n"}, {kEnquiryFailed}, {kRegisterSending}},
       .within = kTimeoutRow,
       .recordsAfter = -1,
       .job = "--job 996 --records 20"},
      // The register's ACK 06h with odd parity in bit 7 is 86h: the PC never sees an ACK. The
      // register waits for a block as long as the user takes to answer the question.
      {.name = "DownloadSevenBitsOddParity",
       .direction = Direction::Download,
       .faults = "--bit7-parity O --reply-timeout 60",
       .shown = {{kNoResponse, "n"}, {kEnquiryFailed}, {kOddOrMarkParity}},
       .within = kTimeoutRow,
       .recordsAfter = 0,
       .eightBitsNoParity = true},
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

  // A success message is noted, and so is anything the row says must never show; the box of
  // a lost device is answered once (the program shows it once a transfer), as the box that
  // takes the key hides the cursor until it has gone.
  void NoteOnTheWay(VtermHarness& terminal) {
    if (terminal.ScreenContains(kUploadDone) || terminal.ScreenContains(kDownloadDone)) {
      sawSuccess_ = true;
    }
    for (const std::string_view text : GetParam().never) {
      if (terminal.ScreenContains(text)) sawNever_ = text;
    }
    const std::string_view lostAfter = GetParam().thenDisconnected;
    if (!lostAfter.empty() && terminal.ScreenContains(lostAfter)) mustSayDisconnected_ = true;
    if (!answeredDisconnected_ && terminal.ScreenContains(kDisconnected)) {
      std::cout << "[ note ] " << GetParam().name << ": a box says the device was disconnected\n";
      terminal.Type(" ");
      answeredDisconnected_ = true;
    }
  }

  bool succeeds_ = false;
  bool sawSuccess_ = false;
  std::string_view sawNever_;
  bool mustSayDisconnected_ = false;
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
  ASSERT_TRUE(WriteDumpFileWithBody(row.direction == Direction::Upload ? source : dumpFile,
                                    Body(row, row.records)));
  const std::optional<std::string> before = FileBytes(dumpFile);
  if (row.eightBitsNoParity) {
    ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", LineConfiguration(1, 2)));
  }

  RegisterSimulator simulator;
  std::string job = row.direction == Direction::Upload ? "--job 996 --file " + source
                                                       : "--job 998 --out " + received;
  if (!row.job.empty()) job = row.job;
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
  EXPECT_TRUE(succeeds_ || !sawSuccess_) << "a success message for an incomplete transfer";
  EXPECT_TRUE(sawNever_.empty()) << "\"" << sawNever_ << "\" showed";
  EXPECT_TRUE(answeredDisconnected_ || !mustSayDisconnected_)
      << "no box said the device was disconnected after \"" << row.thenDisconnected << "\"";
  ASSERT_TRUE(QuitAfterTransfer(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
  std::string report;
  // After a success the register ends its job by itself, once the last byte has reached it.
  if (sawSuccess_) simulator.AwaitLine("result:");
  simulator.Stop(report);
  // A success only where the register has finished its job: its EOT sent, or the PC's taken.
  if (sawSuccess_) {
    EXPECT_NE(report.find("result: completed\n"), std::string::npos) << report;
  }

  if (row.direction == Direction::Upload) {
    const std::optional<std::string> kept = FileBytes(dumpFile);
    if (row.recordsAfter < 0) {
      EXPECT_FALSE(kept) << "the incomplete file was kept\n" << report;
    } else {
      ASSERT_TRUE(kept) << report;
      ASSERT_EQ(kept->size(), kDumpHeaderBytes + row.recordsAfter * kRecordBytes) << report;
      // Only records that passed their check digits, in the register's order.
      EXPECT_TRUE(kept->substr(kDumpHeaderBytes) == Body(row, row.recordsAfter)) << report;
    }
  } else {
    EXPECT_EQ(FileBytes(dumpFile), before) << "the download changed its dump file";
    const std::optional<std::string> taken = FileBytes(received);
    if (row.recordsAfter < 0) {
      EXPECT_FALSE(taken) << report;
      return;
    }
    ASSERT_TRUE(taken) << report;
    ASSERT_EQ(taken->size(), kDumpHeaderBytes + row.recordsAfter * kRecordBytes) << report;
    EXPECT_TRUE(taken->substr(kDumpHeaderBytes) == Body(row, row.recordsAfter)) << report;
  }
}

std::string RowName(const ::testing::TestParamInfo<FaultRow>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(FaultRows()), RowName);

}  // namespace
}  // namespace e2e

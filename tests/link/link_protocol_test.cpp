// The exchanges against a scripted register on virtual time: each script says what the
// register sends and answers and how the caller's operations answer the link (a cancel, a
// question whether to send the enquiry again), and the test checks the outcome, the texts the
// link gives for it, the bytes the PC sent and the records.
#include "link/link_protocol.h"

#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/config_record.h"
#include "config/line_settings.h"
#include "host/host_state.h"
#include "host/seams.h"
#include "host_doubles/loopback_serial.h"
#include "host_doubles/virtual_clock.h"
#include "link/link_blocks.h"
#include "link/outcome_texts.h"
#include "serial/serial_port.h"
#include "tests/support/link_records.h"

namespace {

constexpr std::uint8_t kPort = 1;

// The PC's bytes as words: HDR, BLK and its sequence character (a block with good check
// digits, STX and CR), ACK, NAK, EOT, and anything else in hex.
std::string Words(std::string_view bytes) {
  // The order of the tests matters: a whole header, then a whole valid block, then single bytes. A
  // block that is cut short or fails its check is not BLK but falls apart into STX and a word for
  // each further byte, so a bad send cannot pass for a good one.
  std::string words;
  for (std::size_t i = 0; i < bytes.size();) {
    if (!words.empty()) words += ' ';
    if (bytes.substr(i, kHeaderBlock.size()) == kHeaderBlock) {
      words += "HDR";
      i += kHeaderBlock.size();
    } else if (bytes[i] == kStx && i + kDataBlockSize <= bytes.size() &&
               bytes[i + kDataBlockSize - 1] == kCr &&
               BlockBodyChecks(bytes.substr(i + 1, kBlockBodySize))) {
      words += "BLK";
      words += bytes[i + 1];
      i += kDataBlockSize;
    } else {
      static const char* const kNames[] = {"00", "01", "STX", "03", "EOT", "ENQ", "ACK"};
      const auto b = static_cast<std::uint8_t>(bytes[i++]);
      if (b < 7) {
        words += kNames[b];
      } else if (b == 0x15) {
        words += "NAK";
      } else {
        words += "?" + HexByte(b);
      }
    }
  }
  return words;
}

// The records of the blocks the PC sent, a block sent again counted once.
std::vector<DumpRecord> SentRecords(std::string_view bytes) {
  // Each search goes on behind the block just read, and a tail too short for a block ends the
  // loop. Only neighbours are compared, so A A B gives A B; two equal records in a row in the
  // source would count as one.
  std::vector<DumpRecord> records;
  for (std::size_t at = bytes.find(kStx);
       at != std::string_view::npos && at + kDataBlockSize <= bytes.size();
       at = bytes.find(kStx, at + kDataBlockSize)) {
    const DumpRecord record = RecordFromHex(BlockBodyPayload(bytes.substr(at + 1, kBlockBodySize)));
    if (records.empty() || !(records.back() == record)) records.push_back(record);
  }
  return records;
}

// Block k with one payload digit wrong.
std::string BadBlock(int k) {
  // The payload runs from 2 to 137, so position 10 is inside it. The new digit is a valid one and
  // the check digits stay as they were, so the sum alone gives the block away.
  std::string block = Block(k);
  block[10] = block[10] == '0' ? '1' : '0';
  return block;
}

// Block k with its check digits in lower case. Record(1) has a letter among them.
std::string LowerCaseBlock(int k) {
  std::string block = Block(k);
  // 138 and 139 hold the check digits. tolower leaves decimal digits alone, so a block changes
  // only if it has a letter there.
  for (std::size_t i = 138; i < 140; ++i) block[i] = static_cast<char>(std::tolower(block[i]));
  return block;
}

// The bytes with bit 7 set as a register with 7 data bits and this parity sends them (even
// parity: bit 7 makes the count of ones even).
std::string WithParityBit(std::string_view bytes, char parity) {
  std::string sent;
  for (const char c : bytes) {
    const bool odd = (std::popcount(static_cast<unsigned>(c & 0x7F)) & 1) != 0;
    const bool bit7 = parity == 'M' || (parity == 'E' ? odd : !odd);
    sent += static_cast<char>(bit7 ? c | 0x80 : c);
  }
  return sent;
}

// What a line at another speed makes of the bytes: none of them one of the protocol's.
std::string AtAnotherSpeed(std::string_view bytes) {
  std::string garbled;
  for (const char c : bytes)
    garbled += static_cast<char>(0x80 | (static_cast<unsigned char>(c) >> 1));
  return garbled;
}

// A block as a register with records of `size` bytes would send it, its check digits right.
std::string BlockOfRecordSize(std::size_t size) {
  std::string block(1, kStx);
  block += '0';
  for (std::size_t i = 0; i < size; ++i) block += HexByte(static_cast<std::uint8_t>(i * 37));
  block += HexByte(BlockCheck(std::string_view(block).substr(1)));
  return block + kCr;
}

// The header block with a block's worth of digits right behind it, as a register that does
// not wait for the header's ACK sends them.
std::string HeaderAndBlocks(int blocks) {
  std::string bytes(kHeaderBlock);
  for (int k = 0; k < blocks; ++k) bytes += Block(k);
  return bytes;
}

class LinkFixture;

struct LinkScript {
  const char* name;
  LinkDirection direction;
  void (*script)(LinkFixture&);
  LinkOutcome outcome;
  const char* heard;  // the PC's bytes as Words gives them
  std::vector<std::string> messages;
  int records;  // stored in an upload, acknowledged in a download
  std::uint64_t endsFrom = 0;
  std::uint64_t endsBy = 60000;
};

void PrintTo(const LinkScript& script, std::ostream* os) { *os << script.name; }

// The caller's answer to the link's look at cancel, as a test scripts it: the first look from
// `from` on (ms after the exchange began) takes `holdsMs`, as a question on a screen does, and
// answers `cancels`; every other look answers no at once.
struct CancelScript {
  std::uint64_t from = UINT64_MAX;
  std::uint64_t holdsMs = 0;
  bool cancels = true;
};

// The caller's answer when the link asks whether to send an unanswered enquiry again: given
// at `at` (ms after the exchange began), or at once when the question comes later.
struct RetryAnswer {
  std::uint64_t at;
  bool again;
};

// Setup's line as the program ships it (7 data bits, odd parity, 1 stop bit), which the
// texts of a cause compare with the register's.
host::LineSettings ShippedSetupLine() { return TranslateLineSettings(DefaultConfigRecord()).line; }

class LinkFixture : public ::testing::Test {
 public:
  void SetUp() override {
    host::ResetHostState();
    host::UseClock(clock);
    reg = std::make_unique<host::LoopbackSerial>(clock, kPort);
    port = OpenPort(kPort, 256, 256);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->SetLineParams(
        {.baud = 9600, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
    start = clock.NowMs();
    for (int k = 0; k < 3; ++k) source.push_back(Record(k));
  }
  void TearDown() override {
    port.reset();
    reg.reset();
    host::ResetHostState();
    EXPECT_TRUE(cancel.from == UINT64_MAX || cancelAnswered) << "the scripted look never came";
    EXPECT_TRUE(retryAnswers.empty()) << "the link did not ask for every scripted answer";
  }
  // Time passes before the exchange starts.
  void Idle(std::uint64_t ms) { clock.AdvanceTo(clock.NowMs() + ms); }
  // The register sends its header and `blocks` good blocks, each after the PC's ACK of the
  // one before, then EOT.
  void GoodUpload(int blocks) {
    reg->Send(kHeaderBlock, 1);
    for (int k = 0; k < blocks; ++k) reg->Answer(1, Block(k));
    reg->Answer(1, kEotByte);
  }
  // As GoodUpload(1), with the block coming a second after the PC's ACK of the header.
  void LateUpload() {
    reg->Send(kHeaderBlock, 1);
    reg->Answer(1, Block(0), 1000);
    reg->Answer(1, kEotByte);
  }
  // The register acknowledges the header and then every block.
  void GoodDownload() {
    reg->Answer(kHeaderBlock.size(), kAckByte);
    for (std::size_t k = 0; k < source.size(); ++k) reg->Answer(kDataBlockSize, kAckByte);
  }

  LinkOutcome Run(LinkDirection direction) {
    const auto checkCancel = [this] { return LookAtCancel(); };
    const auto waiting = [this] { lastWaitingAt = clock.NowMs(); };
    if (direction == LinkDirection::Upload) {
      ReceiveOperations operations{
          [this] { ++established; },
          [this](std::uint32_t total) { totals.push_back(total); },
          [this](const DumpRecord& record) {
            stored.push_back(record);
            return static_cast<int>(stored.size()) != storeFailsAt;
          },
          [this] {
            ++finishes;
            return !finishFails;
          },
          checkCancel,
          waiting,
          headerWaitMs,
      };
      result = ReceiveDump(*port, operations);
    } else {
      SendOperations operations{
          [this] { ++established; },
          [this](std::uint32_t total) { totals.push_back(total); },
          [this] {
            NextRecordResult next;
            if (next_ == readFailsAt) next.ok = false;
            if (next.ok && next_ < source.size()) {
              next.present = true;
              next.record = source[next_++];
            }
            return next;
          },
          checkCancel,
          waiting,
          [this] { return AnswerRetry(); },
          enquiryDeadline,
      };
      result = SendDump(*port, operations);
    }
    elapsed = clock.NowMs() - start;
    messages = Messages(direction);
    return result.outcome;
  }

  // The texts for how the exchange ended, in the order the screens show them: the outcome's,
  // the port's line error, the cause the line showed.
  std::vector<std::string> Messages(LinkDirection direction) const {
    std::vector<std::string> texts;
    for (const auto& text : LinkOutcomeMessages(result.outcome, direction)) texts.push_back(text);
    const std::string lineError = LineErrorText(port->LastLineStatus());
    if (!lineError.empty()) texts.push_back(lineError);
    const std::string cause = LinkCauseText(result, ShippedSetupLine());
    if (!cause.empty()) texts.push_back(cause);
    return texts;
  }

  host::VirtualClock clock;
  LinkResult result;
  std::vector<std::string> messages;
  std::unique_ptr<host::LoopbackSerial> reg;
  std::unique_ptr<SerialPort> port;
  std::uint64_t start = 0;
  std::uint64_t elapsed = 0;
  // The upload's store and the download's source.
  std::uint64_t headerWaitMs = kInputWaitMs;
  std::uint64_t enquiryDeadline = UINT64_MAX;
  int storeFailsAt = -1;
  bool finishFails = false;
  std::vector<DumpRecord> source;
  std::size_t readFailsAt = SIZE_MAX;
  std::vector<DumpRecord> stored;
  std::vector<std::uint32_t> totals;
  int established = 0;
  int finishes = 0;
  // How the caller answers the link.
  CancelScript cancel;
  std::deque<RetryAnswer> retryAnswers;
  // Each look at cancel: when it came, and when the waiting operation ran last before it.
  struct Look {
    std::uint64_t at;
    std::uint64_t lastWaitingAt;
  };
  std::vector<Look> looks;

 private:
  bool LookAtCancel() {
    looks.push_back({.at = clock.NowMs(), .lastWaitingAt = lastWaitingAt});
    if (cancelAnswered || clock.NowMs() < start + cancel.from) return false;
    cancelAnswered = true;
    clock.AdvanceTo(clock.NowMs() + cancel.holdsMs);
    return cancel.cancels;
  }
  bool AnswerRetry() {
    if (retryAnswers.empty()) {
      ADD_FAILURE() << "asked whether to send the enquiry again, with no answer scripted";
      return false;
    }
    const RetryAnswer answer = retryAnswers.front();
    retryAnswers.pop_front();
    if (clock.NowMs() < start + answer.at) clock.AdvanceTo(start + answer.at);
    return answer.again;
  }

  std::size_t next_ = 0;
  bool cancelAnswered = false;
  std::uint64_t lastWaitingAt = 0;
};

class LinkTest : public LinkFixture, public ::testing::WithParamInterface<LinkScript> {};

using O = LinkOutcome;

TEST_P(LinkTest, EndsAsScripted) {
  const LinkScript& s = GetParam();
  s.script(*this);
  EXPECT_EQ(Run(s.direction), s.outcome);
  EXPECT_EQ(Words(reg->Heard()), s.heard);
  EXPECT_EQ(messages, s.messages);
  EXPECT_GE(elapsed, s.endsFrom);
  EXPECT_LE(elapsed, s.endsBy);
  const bool upload = s.direction == LinkDirection::Upload;
  EXPECT_EQ(established, s.outcome == O::HeaderTimeout || s.outcome == O::EnquiryFailed ? 0 : 1);
  EXPECT_EQ(finishes, upload && (s.outcome == O::Completed || finishFails) ? 1 : 0);
  if (upload) {
    ASSERT_EQ(static_cast<int>(stored.size()), s.records);
    for (int k = 0; k < s.records; ++k) EXPECT_EQ(stored[k], Record(k)) << "record " << k;
  } else {
    const std::vector<DumpRecord> sent = SentRecords(reg->Heard());
    ASSERT_LE(sent.size(), source.size());
    for (std::size_t k = 0; k < sent.size(); ++k) EXPECT_EQ(sent[k], source[k]) << "block " << k;
  }
  std::vector<std::uint32_t> expectedTotals;
  for (int k = 1; k <= s.records; ++k) expectedTotals.push_back(68u * k);
  EXPECT_EQ(totals, expectedTotals);
}
constexpr LinkDirection kUp = LinkDirection::Upload;
constexpr LinkDirection kDown = LinkDirection::Download;

constexpr const char* kSettingsDiffer = "The line settings or the speed differ from the register's";
constexpr const char* kRefused = "The register refused the download: it answered NAK";

// Time-outs end 10 seconds after the wait began.
constexpr std::uint64_t kWait = 10000;
// A completed upload ends once the line has been quiet this long after the EOT.
constexpr std::uint64_t kQuiet = kEndQuietMs;

const LinkScript kUploadScripts[] = {
    {.name = "ThreeBlocksThenEot",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.GoodUpload(3); },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3,
     .endsFrom = kQuiet,
     .endsBy = kQuiet + 10},
    {.name = "StartCodeAndTerminatorNotExamined",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Only the first and last characters are spoilt. The check digits cover sequence and
           // payload alone, so the block still passes and is stored.
           std::string block = Block(0);
           block.front() = 'X';
           block.back() = 'Y';
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, block);
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    {.name = "HeaderSentBeforeTheExchangeStarts",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // The header arrives at 1 ms and lies unread until the exchange starts at 3000, where
           // it must still count.
           t.reg->Send(kHeaderBlock, 1);
           t.Idle(3000);
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK",
     .messages = {"Data upload was successful"},
     .records = 0},
    {.name = "HeaderDiffersInOneDigit",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send("0297\x05", 1); },
     .outcome = O::HeaderTimeout,
     .heard = "NAK",
     .messages = {"Timeout receiving header block"},
     .records = 0},
    {.name = "NoHeader",
     .direction = kUp,
     .script = [](LinkFixture&) {},
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    {.name = "HeaderShortOfOneByte",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send("0296", 1); },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    {.name = "EotFirst",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.GoodUpload(0); },
     .outcome = O::Completed,
     .heard = "ACK",
     .messages = {"Data upload was successful"},
     .records = 0},
    {.name = "NoBlockStart",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(kHeaderBlock, 1); },
     .outcome = O::BlockStartTimeout,
     .heard = "ACK",
     .messages = {"Timeout receiving block start code"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "BlockStallsHalfWay",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // 70 of 141 bytes arrive. A block has begun, so the time-out is the block's and not
           // that of the block start.
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0).substr(0, 70));
         },
     .outcome = O::BlockTimeout,
     .heard = "ACK",
     .messages = {"Timeout receiving data block"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "LowerCaseCheckDigitsRefused",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // The header's ACK brings block 0, that block's ACK the lower-case copy of block 1, the
           // NAK the proper one, and the last ACK the EOT.
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, LowerCaseBlock(1));
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "ThreeBadReceptionsThenGood",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Three bad receptions of one block are the most that can still end well: each draws a
           // NAK, and the fourth reception is good.
           t.reg->Send(kHeaderBlock, 1);
           for (int i = 0; i < 3; ++i) t.reg->Answer(1, BadBlock(0));
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK NAK NAK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    {.name = "FourBadReceptions",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           for (int i = 0; i < 4; ++i) t.reg->Answer(1, BadBlock(0));
           // This good copy changes nothing: the fourth bad reception ends the upload, although
           // its NAK still goes out.
           t.reg->Answer(1, Block(0));
         },
     .outcome = O::TooManyRetries,
     .heard = "ACK NAK NAK NAK NAK",
     .messages = {"Upload cancelled after too many retries"},
     .records = 0},
    {.name = "NoRepeatAfterNak",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, BadBlock(1));
         },
     .outcome = O::RetryTimeout,
     .heard = "ACK ACK NAK",
     .messages = {"Timeout receiving data block after error"},
     .records = 1,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "StoreFails",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // The second store fails, so block 1 gets no ACK and only those of the header and block
           // 0 are heard. The refused record still counts in records, and this outcome shows no
           // box.
           t.storeFailsAt = 2;
           t.GoodUpload(3);
         },
     .outcome = O::StoreFailed,
     .heard = "ACK ACK",
     .messages = {},
     .records = 2},
    {.name = "FinishFails",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Block and EOT arrive as they should; the failing last step alone turns the outcome
           // into StoreFailed.
           t.finishFails = true;
           t.GoodUpload(1);
         },
     .outcome = O::StoreFailed,
     .heard = "ACK ACK",
     .messages = {},
     .records = 1},
    // Asked for at 500, the cancel comes at the look after block 1 is kept, and block 1 is not
    // acknowledged; nothing is sent while the look takes its second.
    {.name = "CancelledAtTheLookAfterABlock",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1), 2000);
           t.cancel = {.from = 500, .holdsMs = 1000, .cancels = true};
         },
     .outcome = O::Cancelled,
     .heard = "ACK ACK",
     .messages = {},
     .records = 2,
     .endsFrom = 3000,
     .endsBy = 3010},
    // A look that takes five seconds and does not cancel holds the block's ACK back as long.
    {.name = "SlowLookAtCancelHoldsTheAckBack",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.LateUpload();
           t.cancel = {.from = 500, .holdsMs = 5000, .cancels = false};
         },
     .outcome = O::Completed,
     .heard = "ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1,
     .endsFrom = 6000 + kQuiet,
     .endsBy = 6020 + kQuiet},
    {.name = "HangUpInTheMiddle",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Block 1 is due at about 1000, but the line is dead from 500. The wait ends then with
           // the outcome of a time-out, without running its ten seconds.
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1), 1000);
           t.reg->PullPlugAt(t.start + 500);
         },
     .outcome = O::BlockStartTimeout,
     .heard = "ACK ACK",
     .messages = {"Timeout receiving block start code"},
     .records = 1,
     .endsFrom = 500,
     .endsBy = 510},
    {.name = "StrayByteBeforeTheFirstBlock",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           // Taken for the start code, FFh would put the whole block one place off and cost a NAK.
           // Three plain ACKs show that it was skipped.
           t.reg->Answer(1, "\xFF" + Block(0));
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "StrayDigitBeforeALaterBlock",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           // The stray character is itself a valid digit, yet it must be passed over until the
           // STX.
           t.reg->Answer(1, "5" + Block(1));
           t.reg->Answer(1, Block(2));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3},
    {.name = "StrayByteBeforeEot",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, "7" + kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    {.name = "GarbageBetweenBlocks",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           // The garbage is split between the end of this answer and the start of the next. "7E3A"
           // is a literal of its own because the \xFF escape would swallow its digits, and the
           // zero byte needs a std::string because a plain literal would end there.
           t.reg->Answer(1, Block(0) + "\r\n\xFF" + "7E3A" + std::string(1, '\0'));
           t.reg->Answer(1, "\x15\x06?0296" + Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "LeftoverOfANakedCopyIsThrownAway",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // A doubled byte in the middle: the copy's CR is left over after its 140 bytes.
           std::string doubled = Block(1);
           doubled.insert(70, 1, doubled[70]);
           // The copy is 142 bytes long: 141 are read and refused, and the CR remains. Left in
           // place, it would stand in front of the repeat.
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, doubled);
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "LeftoverArrivingAfterTheNakIsSkipped",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // As above, with the copy's CR still on the line when the NAK goes out.
           std::string doubled = Block(1);
           doubled.insert(70, 1, doubled[70]);
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           // The cut is after 141 bytes. The first part draws the NAK, and the answer to that
           // begins with the one byte left over, followed by the good copy.
           t.reg->Answer(1, doubled.substr(0, kDataBlockSize));
           t.reg->Answer(1, doubled.substr(kDataBlockSize) + Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "StrayStxCostsOneNak",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           // The first STX is taken as the start and the second lands where the sequence character
           // belongs. Everything is one place off, the check fails, and the repeat comes without
           // the stray byte.
           t.reg->Answer(1, std::string(1, kStx) + Block(1));
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "RepeatStallingHalfWayEndsTenSecondsAfterTheNak",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, BadBlock(0));
           // These bytes come five seconds after the NAK and then stall. The limit runs from the
           // NAK, so the end is at 10 seconds and not at 15.
           t.reg->Answer(1, "\r" + Block(0).substr(0, 70), 5000);
         },
     .outcome = O::RetryTimeout,
     .heard = "ACK NAK",
     .messages = {"Timeout receiving data block after error"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "EotInsteadOfARepeatIsNoEnd",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, BadBlock(1));
           // Block 1 is still owed after the NAK, so an EOT in its place does not complete the
           // upload.
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::RetryTimeout,
     .heard = "ACK ACK NAK",
     .messages = {"Timeout receiving data block after error"},
     .records = 1,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "HeaderRepeatedThreeTimesWithF10Late",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Unanswered, the register repeats its enquiry a second apart.
           for (int i = 0; i < 3; ++i) t.reg->Send(kHeaderBlock, 1000 * i);
           // The enquiries went out at 0, 1000 and 2000, so all three are waiting when the
           // exchange starts at 2500. One ACK must do for them: a second would set off the answer
           // meant for block 0's ACK.
           t.Idle(2500);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "CopyWaitingWhenALateAckGoesIsNotAcknowledged",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // A look at cancel holds block 1's ACK back five seconds; the register sends the
           // block again after four and takes the late ACK as the copy's answer. Acknowledging
           // the copy as well would have it take that second ACK for block 2, whose first send
           // is bad, and run a block ahead. The line is paced, so that the copy and block 2 fit
           // the ring.
           t.reg->PaceBytes(1);
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1), 1000);
           t.reg->Answer(0, Block(1), 5000);
           t.reg->Answer(1, BadBlock(2));
           t.reg->Answer(1, Block(2));
           t.reg->Answer(1, kEotByte);
           t.cancel = {.from = 500, .holdsMs = 5000, .cancels = false};
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 3,
     // Block 1 is whole at 1290, the look takes 5 seconds, block 2 comes twice in 141 ms each.
     .endsFrom = 6290 + 2 * 141 + kQuiet,
     .endsBy = 6450 + 2 * 141 + kQuiet},
    {.name = "CopyOfABlockWhoseAckWasLostIsAcknowledgedAgain",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1));
           // The register acts as if it had not heard the ACK. The copy carries the sequence
           // character of the block before, so it is acknowledged to move the register on but not
           // stored: five ACKs, three records.
           t.reg->Answer(1, Block(1), 4000);
           t.reg->Answer(1, Block(2));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3,
     .endsFrom = 4000 + kQuiet,
     .endsBy = 4020 + kQuiet},
    // Before the second block the numbering is not known: a copy of the first is held, and
    // the next block's sequence character shows it to be a repeat. At EOT it is dropped.
    {.name = "CopyOfTheFirstBlockIsNotStoredTwice",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(0), 4000);
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    {.name = "HeldCopyOfTheFirstBlockIsDroppedAtEot",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           // The copy still draws its ACK, so three are heard for one stored record.
           t.reg->Answer(1, Block(0), 4000);
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    // An EOT followed by bytes was noise; the bytes are looked at as a block start anew.
    {.name = "StrayEotBeforeABlock",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           // EOT and block come in one answer, so the quiet that would confirm the end never sets
           // in.
           t.reg->Answer(1, kEotByte + Block(1));
           t.reg->Answer(1, Block(2));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3},
    {.name = "StrayEotBeforeTheRegistersOwnStartCode",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           std::string block = Block(1);
           block.front() = 'X';
           t.reg->PaceBytes(1);
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, kEotByte);
           // Sent without waiting for the PC, 5 ms after the EOT and so within the quiet. It
           // begins with 'X', which must be accepted as a start code here too.
           t.reg->Answer(0, block, 5);
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    // The quiet after an EOT that comes late does not outlast the wait for the block start.
    {.name = "QuietEndsWithTheWaitForTheBlockStart",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           // Only 50 ms of the wait are left when the EOT arrives. The upload ends with that wait,
           // at kWait and not at kWait - 50 + kQuiet.
           t.reg->Answer(1, kEotByte, kWait - 50);
         },
     .outcome = O::Completed,
     .heard = "ACK",
     .messages = {"Data upload was successful"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 5},
    {.name = "FloodEndsInTheBlockStartTimeout",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // One byte a millisecond for 20 seconds: noise, header copies, hex digits, no STX.
           std::string flood;
           // Each round adds 15 bytes. The text is cut before 7E3A because the \x05 escape would
           // take in those digits. As bytes never stop coming, a wait that began anew with each
           // one would not end at ten seconds.
           while (flood.size() < 20000)
             flood +=
                 "\xFF\r\n0296\x05"
                 "7E3A?"
                 "\x15\x06";
           t.reg->PaceBytes(1);
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Send(flood);
         },
     .outcome = O::BlockStartTimeout,
     .heard = "ACK",
     .messages = {"Timeout receiving block start code", kSettingsDiffer},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 20},
    {.name = "NoiseAfterANakEndsInTheRetryTimeout",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           // Eight bytes a round without an STX, lasting twice as long as the wait. The paced bad
           // block takes some 140 ms before its NAK starts the ten seconds, hence kWait + 140.
           std::string flood;
           while (flood.size() < 20000) flood += "\xFF\r\n7E3A?";
           t.reg->PaceBytes(1);
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, BadBlock(0));
           t.reg->Answer(1, flood);
         },
     .outcome = O::RetryTimeout,
     .heard = "ACK NAK",
     .messages = {"Timeout receiving data block after error", kSettingsDiffer},
     .records = 0,
     .endsFrom = kWait + 140,
     .endsBy = kWait + 170},
};

// What registers and their lines do that the link takes in its stride, and the causes it
// names where they make an exchange fail.
const LinkScript kHabitScripts[] = {
    // A register that does not wait for the ACKs: nothing it sent is thrown away.
    {.name = "RegisterThatDoesNotWaitForAcks",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(HeaderAndBlocks(3) + kEotByte, 1); },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3},
    {.name = "RegisterThatDoesNotWaitInPieces",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           const std::string bytes = HeaderAndBlocks(3) + kEotByte;
           for (std::size_t at = 0; at < bytes.size(); at += 32) {
             t.reg->SendAt(t.start + 1 + at / 32 * 33, bytes.substr(at, 32));
           }
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 3},
    {.name = "EotRightBehindTheLastBlock",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1) + kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 2},
    // An EOT at the end of more noise than a glitch gives is noise as well.
    {.name = "EotAfterAFloodIsNoEnd",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, std::string(40, '?') + kEotByte);
         },
     .outcome = O::BlockStartTimeout,
     .heard = "ACK ACK",
     .messages = {"Timeout receiving block start code", kSettingsDiffer},
     .records = 1,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    // A glitch as the adapter or the register's line driver wakes up comes before the header.
    {.name = "GlitchBeforeTheHeader",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(std::string(1, '\0') + "\xFF\r\n" + std::string(kHeaderBlock), 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    // The register did not hear the header's ACK and sends the header again after its wait.
    {.name = "HeaderAgainAfterAnUnheardAck",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, std::string(kHeaderBlock), 4000);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK ACK ACK",
     .messages = {"Data upload was successful"},
     .records = 1},
    // A bad block under the register's own start code is refused as one under STX is.
    {.name = "BadBlockUnderTheRegistersOwnStartCode",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           std::string bad = BadBlock(0);
           std::string good = Block(0);
           bad.front() = good.front() = 'X';
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, bad);
           t.reg->Answer(1, good);
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::Completed,
     .heard = "ACK NAK ACK",
     .messages = {"Data upload was successful"},
     .records = 1,
     .endsFrom = kQuiet,
     .endsBy = kQuiet + 20},
    // Once the register is seen to number as the link does, a skipped block ends the upload.
    {.name = "SkippedBlockEndsTheUpload",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, Block(0));
           t.reg->Answer(1, Block(1));
           t.reg->Answer(1, Block(3));
           t.reg->Answer(1, kEotByte);
         },
     .outcome = O::BlockMissing,
     .heard = "ACK ACK ACK",
     .messages = {"Upload stopped: a block from the register is missing",
                  "Block 3 did not arrive; nothing after it was kept"},
     .records = 2},
    // The causes, after the outcome's message.
    {.name = "HeaderWithEvenParityInBit7",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(WithParityBit(kHeaderBlock, 'E'), 1); },
     .outcome = O::HeaderTimeout,
     .heard = "NAK",
     .messages = {"Timeout receiving header block",
                  "The register uses 7 data bits, even parity (Setup: 7O1)"},
     .records = 0},
    {.name = "HeaderWithOddParityInBit7",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(WithParityBit(kHeaderBlock, 'O'), 1); },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block",
                  "The register uses 7 data bits, odd parity (Setup: 7O1)"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    {.name = "HeaderWithMarkParityInBit7",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(WithParityBit(kHeaderBlock, 'M'), 1); },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block",
                  "The register uses 7 data bits, mark parity (Setup: 7O1)"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    {.name = "HeaderAtAnotherSpeed",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send(AtAnotherSpeed(HeaderAndBlocks(2)), 1); },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block", kSettingsDiffer},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    // A line of other settings ends even a long wait for the header one wait after its bytes.
    {.name = "ForeignBytesShortenALongHeaderWait",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.headerWaitMs = 120000;
           t.reg->Send(AtAnotherSpeed(HeaderAndBlocks(2)), 30000);
         },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block", kSettingsDiffer},
     .records = 0,
     .endsFrom = 30000 + kWait,
     .endsBy = 30000 + kWait + 10},
    // A glitch alone is no evidence: the time-out stands by itself.
    {.name = "GlitchAloneNamesNoCause",
     .direction = kUp,
     .script = [](LinkFixture& t) { t.reg->Send("\xFF\r\n", 1); },
     .outcome = O::HeaderTimeout,
     .heard = "",
     .messages = {"Timeout receiving header block"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait},
    {.name = "BlocksLongerThanARecord",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           for (int i = 0; i < 4; ++i) t.reg->Answer(1, BlockOfRecordSize(72));
         },
     .outcome = O::TooManyRetries,
     .heard = "ACK NAK NAK NAK NAK",
     .messages = {"Upload cancelled after too many retries",
                  "The register's blocks are longer than a 68-byte record"},
     .records = 0},
    {.name = "BlocksShorterThanARecord",
     .direction = kUp,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 1);
           t.reg->Answer(1, BlockOfRecordSize(64));
         },
     .outcome = O::BlockTimeout,
     .heard = "ACK",
     .messages = {"Timeout receiving data block",
                  "The register's blocks are shorter than a 68-byte record"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
};

// What follows an EOT ends the upload unless it makes a block: bytes a line driver leaves
// behind, and a stray EOT before a block that comes after the register's pause.
struct EotTail {
  const char* name;
  std::string after;      // sent right behind the EOT
  std::uint64_t pauseMs;  // before the block that follows, when `block`
  bool block;
};

class EotTailTest : public LinkFixture, public ::testing::WithParamInterface<EotTail> {};

TEST_P(EotTailTest, EndsTheUploadOnlyWhenNoBlockFollows) {
  const EotTail& tail = GetParam();
  reg->Send(kHeaderBlock, 1);
  reg->Answer(1, Block(0));
  reg->Answer(1, kEotByte + tail.after);
  if (tail.block) {
    reg->Answer(0, Block(1), tail.pauseMs);
    reg->Answer(1, kEotByte);
  }
  EXPECT_EQ(Run(LinkDirection::Upload), LinkOutcome::Completed);
  EXPECT_EQ(static_cast<int>(stored.size()), tail.block ? 2 : 1);
  EXPECT_EQ(Words(reg->Heard()), tail.block ? "ACK ACK ACK" : "ACK ACK");
  EXPECT_EQ(messages, std::vector<std::string>{"Data upload was successful"});
}

void PrintTo(const EotTail& tail, std::ostream* os) { *os << tail.name; }

INSTANTIATE_TEST_SUITE_P(
    Tails, EotTailTest,
    ::testing::Values(
        EotTail{.name = "CrLf", .after = "\r\n", .pauseMs = 0, .block = false},
        EotTail{.name = "Nul", .after = std::string(1, '\0'), .pauseMs = 0, .block = false},
        EotTail{.name = "EotAndAByte", .after = kEotByte + "x", .pauseMs = 0, .block = false},
        EotTail{.name = "HeaderAgain",
                .after = std::string(kHeaderBlock),
                .pauseMs = 0,
                .block = false},
        EotTail{.name = "BlockAfter130ms", .after = "", .pauseMs = 130, .block = true},
        EotTail{.name = "BlockAfterASecond", .after = "", .pauseMs = 1000, .block = true},
        EotTail{.name = "NoiseThenABlock", .after = "\r\n", .pauseMs = 500, .block = true}),
    [](const ::testing::TestParamInfo<EotTail>& row) { return std::string(row.param.name); });

const LinkScript kDownloadScripts[] = {
    {.name = "ThreeBlocksThenEot",
     .direction = kDown,
     .script = [](LinkFixture& t) { t.GoodDownload(); },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3,
     .endsFrom = 0,
     .endsBy = 100},
    {.name = "HeaderOnlyFile",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           // This has to come before GoodDownload, which counts source for its replies. Without
           // records the EOT follows the header directly.
           t.source.clear();
           t.GoodDownload();
         },
     .outcome = O::Completed,
     .heard = "HDR EOT",
     .messages = {"Download was successful"},
     .records = 0},
    {.name = "EleventhBlockIsSequenceZero",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           // Nine more join the three from SetUp. Ten blocks use up the digits, so the eleventh
           // and twelfth go out as 0 and 1.
           for (int k = 3; k < 12; ++k) t.source.push_back(Record(k));
           t.GoodDownload();
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK2 BLK3 BLK4 BLK5 BLK6 BLK7 BLK8 BLK9 BLK0 BLK1 EOT",
     .messages = {"Download was successful"},
     .records = 12},
    {.name = "NakThreeTimesThenAck",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.source.resize(2);
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           // Block 1 goes out four times, once at first and once after each NAK. Three NAKs are
           // the most one block can have and still succeed.
           for (int i = 0; i < 3; ++i) t.reg->Answer(kDataBlockSize, kNakByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK1 BLK1 BLK1 EOT",
     .messages = {"Download was successful"},
     .records = 2},
    {.name = "FourthNak",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           for (int i = 0; i < 4; ++i) t.reg->Answer(kDataBlockSize, kNakByte);
           // This waits for a fifth copy, which is not sent because the fourth NAK ends the
           // download.
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::TooManyErrors,
     .heard = "HDR BLK0 BLK0 BLK0 BLK0",
     .messages = {"Transmission cancelled, too many errors"},
     .records = 0},
    {.name = "SecondAckOfTheHeaderIsNotBlockZerosAnswer",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           // Taken as the reply to block 0, the spare ACK would bring BLK1 and one record. It must
           // be dropped, so that all four NAKs count against block 0.
           t.reg->Answer(kHeaderBlock.size(), kAckByte + kAckByte);
           for (int i = 0; i < 4; ++i) t.reg->Answer(kDataBlockSize, kNakByte);
         },
     .outcome = O::TooManyErrors,
     .heard = "HDR BLK0 BLK0 BLK0 BLK0",
     .messages = {"Transmission cancelled, too many errors"},
     .records = 0},
    {.name = "RepliesLeftOverFromABlockAreNotTheNextOnes",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           // Two ACKs are left over here, and one more behind the NAK that follows. If they
           // counted, block 1 would pass in spite of its NAK; instead it is sent again.
           t.reg->Answer(kDataBlockSize, kAckByte + kAckByte + kAckByte);
           t.reg->Answer(kDataBlockSize, kNakByte + kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3},
    // Only NAK refuses: a stray byte before the answer is passed over within the same wait,
    // and the ACK behind it is the block's (a register that keeps every good block would
    // otherwise hold one twice).
    {.name = "NoiseBeforeTheAnswerIsPassedOver",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), "\x5A" + kAckByte);
           t.reg->Answer(kDataBlockSize, "?");
           t.reg->Answer(0, kAckByte, 3000);
           t.reg->Answer(kDataBlockSize, std::string(1, '\0') + kNakByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3},
    {.name = "NoiseAloneIsNoAnswer",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, "?");
         },
     .outcome = O::AckTimeout,
     .heard = "HDR BLK0",
     .messages = {"Timeout waiting for acknowledge", "Timeout transmitting data block"},
     .records = 0,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "NoReplyToEnquiryThenYes",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), "");
           t.GoodDownload();
           t.retryAnswers = {{.at = 12000, .again = true}};
         },
     .outcome = O::Completed,
     .heard = "HDR HDR BLK0 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3,
     .endsFrom = 12000,
     .endsBy = 12100},
    // The user gave the register so long to begin: the wait for the enquiry's answer ends
    // there.
    {.name = "EnquiryWaitEndsAtItsDeadline",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.enquiryDeadline = t.start + 3000;
           t.retryAnswers = {{.at = 3500, .again = false}};
         },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block"},
     .records = 0,
     .endsFrom = 3500,
     .endsBy = 3510},
    {.name = "NoReplyToEnquiryThenNo",
     .direction = kDown,
     .script = [](LinkFixture& t) { t.retryAnswers = {{.at = 12000, .again = false}}; },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block"},
     .records = 0,
     .endsFrom = 12000,
     .endsBy = 12010},
    {.name = "ReplyWhileTheQuestionIsUpThenNo",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte, 11000);
           for (int k = 0; k < 3; ++k) t.reg->Answer(kDataBlockSize, kAckByte);
           t.retryAnswers = {{.at = 12000, .again = false}};
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3},
    {.name = "EnquiryAnsweredWithNak",
     .direction = kDown,
     .script = [](LinkFixture& t) { t.reg->Answer(kHeaderBlock.size(), kNakByte); },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block", kRefused},
     .records = 0},
    {.name = "NoAcknowledge",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           // This is the last reply, so block 1 goes out unanswered and one record stays
           // acknowledged.
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::AckTimeout,
     .heard = "HDR BLK0 BLK1",
     .messages = {"Timeout waiting for acknowledge", "Timeout transmitting data block"},
     .records = 1,
     .endsFrom = kWait,
     .endsBy = kWait + 10},
    {.name = "ReadFails",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           // Index 1 is the second record: block 0 has been sent and acknowledged by then, and no
           // EOT follows the failed read.
           t.readFailsAt = 1;
           t.GoodDownload();
         },
     .outcome = O::ReadFailed,
     .heard = "HDR BLK0",
     .messages = {},
     .records = 1},
    // Asked for at 500, the cancel comes at the look before block 1 goes, once block 0 is
    // acknowledged; nothing is sent while the look takes its second.
    {.name = "CancelledAtTheLookBeforeABlock",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte, 1000);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.cancel = {.from = 500, .holdsMs = 1000, .cancels = true};
         },
     .outcome = O::Cancelled,
     .heard = "HDR BLK0",
     .messages = {},
     .records = 1,
     .endsFrom = 2000,
     .endsBy = 2010},
    // A look that takes five seconds and does not cancel holds the next block back as long.
    {.name = "SlowLookAtCancelHoldsTheBlockBack",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte, 1000);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.cancel = {.from = 500, .holdsMs = 5000, .cancels = false};
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3,
     .endsFrom = 6000,
     .endsBy = 6020},
    {.name = "HangUpInTheMiddle",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte, 1000);
           // The line goes dead before the ACK due at 1000. Block 0 was sent but not acknowledged,
           // so records is 0, and the end comes at 500 without the ten seconds.
           t.reg->PullPlugAt(t.start + 500);
         },
     .outcome = O::AckTimeout,
     .heard = "HDR BLK0",
     .messages = {"Timeout waiting for acknowledge", "Timeout transmitting data block"},
     .records = 0,
     .endsFrom = 500,
     .endsBy = 510},
    // A cable that echoes: the PC passes over its own bytes and takes the register's answers.
    {.name = "EchoingLineWithARegister",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->OnByte(
               [&t](std::uint8_t b) { t.reg->Send(std::string(1, static_cast<char>(b))); });
           t.GoodDownload();
         },
     .outcome = O::Completed,
     .heard = "HDR BLK0 BLK1 BLK2 EOT",
     .messages = {"Download was successful"},
     .records = 3},
    {.name = "EchoingLineAlone",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->OnByte(
               [&t](std::uint8_t b) { t.reg->Send(std::string(1, static_cast<char>(b))); });
           t.retryAnswers = {{.at = 12000, .again = false}};
         },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block",
                  "The line echoes the PC: use the register's level-converter cable"},
     .records = 0,
     .endsFrom = 12000,
     .endsBy = 12010},
    // A register keyed to the upload sends its own header and waits for the PC's answer.
    {.name = "RegisterKeyedToTheUpload",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Send(kHeaderBlock, 300);
           t.retryAnswers = {{.at = 12000, .again = false}};
         },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block",
                  "The register is sending (996): key in 998 for a download"},
     .records = 0,
     .endsFrom = 12000,
     .endsBy = 12010},
    {.name = "AckWithOddParityInBit7",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), WithParityBit(kAckByte, 'O'));
           t.retryAnswers = {{.at = 12000, .again = false}};
         },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block",
                  "The register uses 7 data bits, odd/mark parity (Setup: 7O1)"},
     .records = 0,
     .endsFrom = 12000,
     .endsBy = 12010},
    // A lost device ends the wait for the enquiry's answer at once, without the question.
    {.name = "DeviceGoneBeforeTheEnquirysAnswer",
     .direction = kDown,
     .script = [](LinkFixture& t) { t.reg->PullPlugAt(t.start + 500); },
     .outcome = O::EnquiryFailed,
     .heard = "HDR",
     .messages = {"Timeout transmitting header block"},
     .records = 0,
     .endsFrom = 500,
     .endsBy = 510},
    // Every record acknowledged, but the EOT cannot leave: the download is not complete.
    {.name = "EotThatCannotLeave",
     .direction = kDown,
     .script =
         [](LinkFixture& t) {
           t.reg->Answer(kHeaderBlock.size(), kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.reg->Answer(kDataBlockSize, kAckByte);
           t.reg->OnByte([&t](std::uint8_t) {
             if (t.reg->TurnsLeft() == 0) t.reg->StallTransmit(true);
           });
           t.reg->Answer(kDataBlockSize, kAckByte);
         },
     .outcome = O::EndNotSent,
     .heard = "HDR BLK0 BLK1 BLK2",
     .messages = {"Download incomplete: the end was not sent to the register"},
     .records = 3,
     .endsFrom = kWait,
     .endsBy = kWait + 20},
};

std::string ScriptName(const ::testing::TestParamInfo<LinkTest::ParamType>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Upload, LinkTest, ::testing::ValuesIn(kUploadScripts), ScriptName);
INSTANTIATE_TEST_SUITE_P(Habits, LinkTest, ::testing::ValuesIn(kHabitScripts), ScriptName);
INSTANTIATE_TEST_SUITE_P(Download, LinkTest, ::testing::ValuesIn(kDownloadScripts), ScriptName);

// The line errors reported after the outcome's own message: one bit names its error, more
// than one or none of the three gives nothing.
struct LineErrorCase {
  std::uint8_t bits;
  std::vector<std::string> messages;
};

void PrintTo(const LineErrorCase& c, std::ostream* os) { *os << "line status " << HexByte(c.bits); }

class LineErrorTest : public LinkFixture, public ::testing::WithParamInterface<LineErrorCase> {};

TEST_P(LineErrorTest, IsReportedAfterTheOutcomeOnlyWhenOneBitIsSet) {
  GoodUpload(1);
  reg->LineErrorsAt(start, GetParam().bits);
  EXPECT_EQ(Run(LinkDirection::Upload), LinkOutcome::Completed);
  std::vector<std::string> expected = {"Data upload was successful"};
  expected.insert(expected.end(), GetParam().messages.begin(), GetParam().messages.end());
  EXPECT_EQ(messages, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, LineErrorTest,
    ::testing::Values(LineErrorCase{.bits = 0x00, .messages = {}},
                      LineErrorCase{.bits = LineOverrun, .messages = {"Serial overrun error"}},
                      LineErrorCase{.bits = LineParity, .messages = {"Serial parity error"}},
                      LineErrorCase{.bits = LineFraming, .messages = {"Serial framing error"}},
                      LineErrorCase{.bits = LineParity | LineFraming, .messages = {}},
                      LineErrorCase{.bits = LineOverrun | LineParity | LineFraming, .messages = {}},
                      LineErrorCase{.bits = LineBreak, .messages = {}},
                      LineErrorCase{.bits = LineBreak | LineOverrun,
                                    .messages = {"Serial overrun error"}}));

// Whatever the register floods the line with after the header, the upload ends within its
// time-outs and keeps no record that did not pass its check digits.
class GarbageTest : public LinkFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(GarbageTest, EndsInAFailureWithoutRecords) {
  std::string garbage;
  for (std::size_t i = 0; i < GetParam(); ++i) {
    // 7919 leaves 44 modulo 75, and the two share no factor, so every 75 bytes run through all
    // characters from '0' to 'z' in the same order. No STX, EOT or CR is among them, and each run
    // gets the same bytes.
    garbage += static_cast<char>('0' + (i * 7919) % 75);
  }
  reg->Send(kHeaderBlock, 1);
  reg->Answer(1, garbage);
  EXPECT_NE(Run(LinkDirection::Upload), LinkOutcome::Completed);
  EXPECT_TRUE(stored.empty());
  EXPECT_LE(elapsed, 4 * kWait + 100);
}

// One size is shorter than a block, one is exactly a block of 141 bytes, and two are longer.
INSTANTIATE_TEST_SUITE_P(Sizes, GarbageTest, ::testing::Values(5, 141, 600, 5000));

// Records alike in a row are each kept: under one sequence character, where a copy of a block
// cannot be told from a next record that is alike (the first ones are held until a different
// block shows the numbering), and under stepping ones.
TEST_F(LinkFixture, RecordsAlikeAreAllKeptUnderOneSequenceCharacter) {
  reg->Send(kHeaderBlock, 1);
  for (int k = 0; k < 3; ++k) reg->Answer(1, DataBlock('0', Record(7)));
  // A different record under the same '0' shows that the numbering stands still, so the blocks
  // held until now were records and not copies.
  reg->Answer(1, DataBlock('0', Record(8)));
  reg->Answer(1, DataBlock('0', Record(8)));
  reg->Answer(1, kEotByte);
  EXPECT_EQ(Run(LinkDirection::Upload), LinkOutcome::Completed);
  EXPECT_EQ(stored,
            (std::vector<DumpRecord>{Record(7), Record(7), Record(7), Record(8), Record(8)}));
  // Held records are reported one at a time as well, so no step is larger than 68.
  EXPECT_EQ(totals, (std::vector<std::uint32_t>{68, 136, 204, 272, 340}));
  EXPECT_EQ(Words(reg->Heard()), "ACK ACK ACK ACK ACK ACK");
}

TEST_F(LinkFixture, RecordsAlikeAreAllKeptUnderSteppingSequenceCharacters) {
  reg->Send(kHeaderBlock, 1);
  // The sequence character changes each time, so equal contents do not make a block a copy.
  for (int k = 0; k < 3; ++k) reg->Answer(1, DataBlock(Sequence(k), Record(7)));
  reg->Answer(1, kEotByte);
  EXPECT_EQ(Run(LinkDirection::Upload), LinkOutcome::Completed);
  EXPECT_EQ(stored, std::vector<DumpRecord>(3, Record(7)));
}

// The waiting operation runs as a wait ends as well, once the bytes it waited for have come:
// what it does meanwhile (the screens keep the newest keys for the cancel check) comes before
// the look at cancel after the block.
TEST_F(LinkFixture, WaitingRunsAsTheWaitForABlockEnds) {
  // One byte a millisecond: the block's last byte comes at 1148.
  reg->PaceBytes(1);
  LateUpload();
  EXPECT_EQ(Run(LinkDirection::Upload), LinkOutcome::Completed);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].at, start + 1148);
  EXPECT_EQ(looks[0].lastWaitingAt, looks[0].at);
}

}  // namespace

#include "link/link_protocol.h"

#include <algorithm>
#include <utility>

#include "host/seams.h"
#include "link/acknowledged_blocks.h"
#include "link/line_reader.h"
#include "link/link_blocks.h"
#include "serial/serial_port.h"
#include "trace/wire_trace.h"

namespace {

// Bad receptions of one upload block, and sends of one download block, before giving up.
constexpr int kBlockAttempts = 4;
// What a line driver or a glitch leaves after an EOT is a few bytes; more bytes that make no
// block are a flood, in which an EOT is as much noise as the rest.
constexpr std::size_t kEndTailBytes = 16;
// The bytes that answer a download's header or block.
constexpr char kAnswers[] = {kAck, kNak, '\0'};
// How often a wait for the EOT to leave looks at the transmit ring.
constexpr unsigned kSentLookMs = 10;

// What both exchanges hold: the port, what they have read off it and the evidence of the line.
class Exchange {
 protected:
  Exchange(SerialPort& port, const std::function<void()>& waiting)
      : port_(port), rx_(port, waiting, evidence_) {}

  // The outcome with the cause the evidence shows; what is still held counts too.
  LinkResult Failed(LinkOutcome outcome) {
    rx_.SkipAll();
    return evidence_.Judge(outcome, port_.LastLineStatus(), port_.DeviceGone());
  }

  SerialPort& port_;
  LineEvidence evidence_;
  LineReader rx_;
};

// How the wait for a block ended.
enum class Arrival { Body, End, NoStart, NoBody, HeaderCopy };

struct Block {
  Arrival arrival;
  std::string body{};  // Body: the 140 bytes after the start code
  // Where its start code stood among every byte received, and how long the line had been
  // quiet before it.
  std::uint64_t startOrdinal = 0;
  std::uint64_t quietMs = 0;
};

class Upload : Exchange {
 public:
  Upload(SerialPort& port, const ReceiveOperations& operations)
      : Exchange(port, operations.Waiting), operations_(operations) {}

  LinkResult Run();

 private:
  enum class Header { Found, Wrong, None };
  // Looks for the header block, passing over what comes before it: the four characters
  // before an ENQ are the register's header digits.
  Header FindHeader(std::uint64_t deadline);
  // Waits for the next block, or for the repeat of a refused one, and takes its body.
  Block NextBlock(bool repeat);
  enum class AfterEot { End, Noise };
  AfterEot JudgeEot(std::uint64_t deadline);
  // A start code other than STX that starts a bad block, unless the byte after it starts a
  // good one (a stray byte before the register's start code). That one's check digits are in
  // already: only its terminator may not have come, and a register that waits for the answer
  // sends nothing more.
  bool BadBlockStartsHere() const;
  struct Checked {
    LinkOutcome outcome;
    std::string body;
  };
  Checked CheckBlockBody(std::string body);
  // The block whose start code leads what is held, with its body.
  Block TakeBlock() {
    Block block = Started(Arrival::Body);
    static_cast<void>(rx_.Take(1));
    block.body = rx_.Take(kBlockBodySize);
    return block;
  }
  Block Started(Arrival arrival) const {
    return {.arrival = arrival,
            .body = {},
            .startOrdinal = rx_.Ordinal(0),
            .quietMs = rx_.ArrivedAt(0) - std::min(rx_.ArrivedAt(0), rx_.LastTakenAt())};
  }
  void Acknowledge();
  // A copy that began to come before the last ACK went is answered by it; a later one is the
  // register's repeat for want of that ACK.
  void AcknowledgeCopy(const Block& copy) {
    if (copy.startOrdinal >= ackOrdinal_) Acknowledge();
  }
  const ReceiveOperations& operations_;
  std::uint64_t ackOrdinal_ = 0;  // the bytes received before the last ACK went
  bool headerMayRepeat_ = true;   // until the first block is kept
};

Upload::Header Upload::FindHeader(std::uint64_t deadline) {
  const std::size_t digits = kHeaderBlock.size() - 1;
  bool shortened = false;
  // A register whose bytes come as a line of other settings makes them: the header has one
  // wait for input from then on, however long the user was given to key in the job.
  const auto shorten = [&] {
    if (shortened || !evidence_.ForeignBytes()) return;
    deadline = std::min(deadline, LinkNow() + kInputWaitMs);
    shortened = true;
  };
  for (;;) {
    const std::string_view held = rx_.Held();
    const std::size_t enq = held.find(kEnq);
    if (enq == std::string_view::npos) {
      if (held.size() > digits) rx_.Skip(held.size() - digits);
      shorten();
      if (!rx_.Await(rx_.Held().size() + 1, deadline)) return Header::None;
      continue;
    }
    if (enq < digits) {
      rx_.Skip(enq + 1);
      continue;
    }
    rx_.Skip(enq - digits);
    if (rx_.Held().substr(0, kHeaderBlock.size()) == kHeaderBlock) {
      static_cast<void>(rx_.Take(kHeaderBlock.size()));
      return Header::Found;
    }
    rx_.Skip(kHeaderBlock.size());
    return Header::Wrong;
  }
}

Upload::AfterEot Upload::JudgeEot(std::uint64_t deadline) {
  std::uint64_t lastAt = rx_.LastTakenAt();
  for (;;) {
    const std::string_view tail = rx_.Held();
    bool undecided = false;
    for (std::size_t at = 0; at < tail.size() && !undecided; ++at) {
      if (tail[at] == kEot) continue;
      StartCode judged = StartCode::Undecided;
      if (tail[at] != kStx) {
        judged = JudgeStartCode(tail.substr(at));
      } else if (tail.size() - at >= kDataBlockSize) {
        judged = StartCode::Starts;
      }
      if (judged == StartCode::Starts || judged == StartCode::BadBlock) {
        rx_.Skip(at);
        return AfterEot::Noise;
      }
      undecided = judged == StartCode::Undecided;
    }
    if (tail.size() > kEndTailBytes) return AfterEot::Noise;
    if (!tail.empty()) lastAt = rx_.ArrivedAt(tail.size() - 1);
    if (!rx_.Await(tail.size() + 1, std::min(deadline, lastAt + kEndQuietMs))) break;
  }
  if (!rx_.Held().empty()) {
    trace::TraceMessage("the EOT was followed by bytes that make no block: " +
                        std::string(rx_.Held()));
    rx_.Skip(rx_.Held().size());
  }
  return AfterEot::End;
}

bool Upload::BadBlockStartsHere() const {
  std::string next(rx_.Held().substr(1, kDataBlockSize - 1));
  next += kCr;
  return JudgeStartCode(next) != StartCode::Starts;
}

// Where a block should start, STX starts it, and EOT ends the upload unless bytes that make a
// block follow it (JudgeEot); EOT ends no repeat. Any other first byte is the register's own
// start code when what follows has a block's shape; otherwise it is skipped, and so is line
// noise, what is left of an earlier copy and, once a block has been kept, a copy of the
// header block. Skipping and the quiet after EOT never make the wait longer: the start must
// come within one wait for input. The body of a block started by STX then has a wait of its
// own for a next block, and what is left of that one wait for a repeat.
Block Upload::NextBlock(bool repeat) {
  const std::uint64_t deadline = LinkNow() + kInputWaitMs;
  // An EOT after more bytes passed over than a glitch gives is as much noise as they are.
  const std::uint64_t began = rx_.Ordinal(0);
  for (;;) {
    if (rx_.Held().empty() && !rx_.Await(1, deadline)) return {Arrival::NoStart};
    const char start = rx_.Held().front();
    if (start == kEot && !repeat && rx_.Ordinal(0) - began > kEndTailBytes) {
      rx_.Skip(1);
      continue;
    }
    if (start == kEot && !repeat) {
      static_cast<void>(rx_.Take(1));
      if (JudgeEot(deadline) == AfterEot::End) return {Arrival::End};
      continue;
    }
    if (start == kStx) {
      if (!rx_.Await(kDataBlockSize, repeat ? deadline : LinkNow() + kInputWaitMs)) {
        evidence_.NoteBadBody(rx_.Held().substr(1));
        return {Arrival::NoBody};
      }
      return TakeBlock();
    }
    if (headerMayRepeat_ && !repeat &&
        kHeaderBlock.starts_with(rx_.Held().substr(0, kHeaderBlock.size()))) {
      const Block copy = Started(Arrival::HeaderCopy);
      if (copy.startOrdinal < ackOrdinal_ || copy.quietMs >= kCopyQuietMs) {
        if (!rx_.Await(kHeaderBlock.size(), deadline)) return {Arrival::NoStart};
        if (rx_.Held().starts_with(kHeaderBlock)) {
          static_cast<void>(rx_.Take(kHeaderBlock.size()));
          return copy;
        }
      }
    }
    StartCode judged = JudgeStartCode(rx_.Held());
    while (judged == StartCode::Undecided) {
      if (!rx_.Await(rx_.Held().size() + 1, deadline)) return {Arrival::NoStart};
      judged = JudgeStartCode(rx_.Held());
    }
    if (judged == StartCode::Starts || (judged == StartCode::BadBlock && BadBlockStartsHere())) {
      return TakeBlock();
    }
    rx_.Skip(1);
  }
}

// Answers NAK for every copy of a block whose check digits do not match, and takes the
// repeats; Completed with the first body that checks.
Upload::Checked Upload::CheckBlockBody(std::string body) {
  for (int retries = 0; !BlockBodyChecks(body);) {
    evidence_.NoteBadBody(body);
    port_.PutByte(kNak);
    if (++retries == kBlockAttempts) return {LinkOutcome::TooManyRetries, {}};
    Block repeat = NextBlock(true);
    if (repeat.arrival != Arrival::Body) return {LinkOutcome::RetryTimeout, {}};
    body = std::move(repeat.body);
  }
  return {LinkOutcome::Completed, std::move(body)};
}

void Upload::Acknowledge() {
  rx_.Collect();
  ackOrdinal_ = rx_.Collected();
  port_.PutByte(kAck);
}

LinkResult Upload::Run() {
  switch (FindHeader(LinkNow() + operations_.headerWaitMs)) {
    case Header::None:
      return Failed(LinkOutcome::HeaderTimeout);
    case Header::Wrong:
      port_.PutByte(kNak);
      return Failed(LinkOutcome::HeaderTimeout);
    case Header::Found:
      break;
  }
  Acknowledge();
  operations_.ShowLinkEstablished();
  std::uint32_t total = 0;
  std::uint32_t stored = 0;
  AcknowledgedBlocks acknowledged;
  for (;;) {
    Block block = NextBlock(false);
    switch (block.arrival) {
      case Arrival::End:
        return {operations_.FinishRecords() ? LinkOutcome::Completed : LinkOutcome::StoreFailed};
      case Arrival::NoStart:
        return Failed(LinkOutcome::BlockStartTimeout);
      case Arrival::NoBody:
        return Failed(LinkOutcome::BlockTimeout);
      case Arrival::HeaderCopy:
        AcknowledgeCopy(block);
        continue;
      case Arrival::Body:
        break;
    }
    const Checked checked = CheckBlockBody(std::move(block.body));
    if (checked.outcome != LinkOutcome::Completed) return Failed(checked.outcome);
    switch (acknowledged.Judge(checked.body, block.quietMs)) {
      case AcknowledgedBlocks::Verdict::Copy:
        AcknowledgeCopy(block);
        continue;
      case AcknowledgedBlocks::Verdict::Gap:
        return {.outcome = LinkOutcome::BlockMissing,
                .cause = LinkCause::BlockSkipped,
                .missingBlock = stored + 1};
      case AcknowledgedBlocks::Verdict::Record:
        break;
    }
    total += kDumpRecordSize;
    operations_.ShowByteCount(total);
    if (!operations_.StoreRecord(RecordFromHex(BlockBodyPayload(checked.body)))) {
      return {LinkOutcome::StoreFailed};
    }
    ++stored;
    // A cancelled upload leaves its last good block unacknowledged.
    if (operations_.CheckCancel()) return {LinkOutcome::Cancelled};
    Acknowledge();
    acknowledged.Note(checked.body);
    headerMayRepeat_ = false;
  }
}

class Download : Exchange {
 public:
  Download(SerialPort& port, const SendOperations& operations)
      : Exchange(port, operations.Waiting), operations_(operations) {}

  LinkResult Run();

 private:
  enum class Reply { Ack, Nak, None };
  // The first ACK or NAK held, passing over every other byte before it.
  Reply HeldReply();
  // The same, waiting for one until the deadline.
  Reply AwaitReply(std::uint64_t deadline);
  // Queues bytes after passing over whatever is held: it came after the answer last acted
  // on, so it answers nothing sent yet.
  void Send(std::string_view bytes);
  LinkOutcome Enquire();
  LinkOutcome SendBlock(const std::string& block);
  // Waits until the queued bytes have gone to the device; false when it went first.
  bool AllSent();
  const SendOperations& operations_;
};

Download::Reply Download::HeldReply() {
  rx_.Collect();
  const std::size_t answer = rx_.Held().find_first_of(kAnswers);
  rx_.Skip(answer);
  if (answer == std::string_view::npos) return Reply::None;
  return rx_.Take(1).front() == kAck ? Reply::Ack : Reply::Nak;
}

Download::Reply Download::AwaitReply(std::uint64_t deadline) {
  for (;;) {
    if (const Reply reply = HeldReply(); reply != Reply::None) return reply;
    if (!rx_.Await(1, deadline)) return Reply::None;
  }
}

void Download::Send(std::string_view bytes) {
  rx_.SkipAll();
  evidence_.NoteSent(bytes, LinkNow());
  port_.PutString(std::string(bytes));
}

LinkOutcome Download::Enquire() {
  for (;;) {
    Send(kHeaderBlock);
    Reply reply = AwaitReply(std::min(LinkNow() + kInputWaitMs, operations_.enquiryDeadline));
    if (reply == Reply::None && !rx_.DeviceGone()) {
      const bool again = operations_.RetryEnquiry();
      // A reply that came while the question was up counts, whatever the answer.
      reply = HeldReply();
      if (reply == Reply::None && again) continue;
    }
    if (reply == Reply::Nak) evidence_.NoteHeaderRefused();
    return reply == Reply::Ack ? LinkOutcome::Completed : LinkOutcome::EnquiryFailed;
  }
}

LinkOutcome Download::SendBlock(const std::string& block) {
  for (int tries = 0;;) {
    Send(block);
    switch (AwaitReply(LinkNow() + kInputWaitMs)) {
      case Reply::Ack:
        return LinkOutcome::Completed;
      case Reply::None:
        return LinkOutcome::AckTimeout;
      case Reply::Nak:
        break;
    }
    if (++tries == kBlockAttempts) return LinkOutcome::TooManyErrors;
  }
}

bool Download::AllSent() {
  const std::uint64_t deadline = LinkNow() + kInputWaitMs;
  while (port_.BytesInBuffer(Ring::Transmit) > 0) {
    if (port_.DeviceGone() || LinkNow() >= deadline) return false;
    host::TheClock().DelayMs(kSentLookMs);
  }
  return true;
}

LinkResult Download::Run() {
  if (const LinkOutcome enquiry = Enquire(); enquiry != LinkOutcome::Completed) {
    return Failed(enquiry);
  }
  operations_.ShowLinkEstablished();
  std::uint32_t total = 0;
  char sequence = '0';
  for (;;) {
    const NextRecordResult next = operations_.NextRecord();
    if (!next.ok) return {LinkOutcome::ReadFailed};
    if (!next.present) {
      Send(std::string_view(&kEot, 1));
      return {AllSent() ? LinkOutcome::Completed : LinkOutcome::EndNotSent};
    }
    if (operations_.CheckCancel()) return {LinkOutcome::Cancelled};
    if (const LinkOutcome sent = SendBlock(DataBlock(sequence, next.record));
        sent != LinkOutcome::Completed) {
      return Failed(sent);
    }
    total += kDumpRecordSize;
    operations_.ShowByteCount(total);
    sequence = NextSequence(sequence);
  }
}

}  // namespace

LinkResult ReceiveDump(SerialPort& port, const ReceiveOperations& operations) {
  return Upload(port, operations).Run();
}

LinkResult SendDump(SerialPort& port, const SendOperations& operations) {
  return Download(port, operations).Run();
}

#include "link/link_protocol.h"

#include <algorithm>
#include <utility>

#include "host/seams.h"
#include "link/acknowledged_blocks.h"
#include "link/link_blocks.h"
#include "serial/serial_port.h"

namespace {

// The longest stretch of a wait for input between two calls of its waiting operation: long
// enough that the wait for a download block's answer at 9600 baud (about 150 ms) is one
// sleep, short enough that the keys, a resize and a stop signal are seen within a quarter
// second.
constexpr unsigned kKeySliceMs = 250;
// Bad receptions of one upload block, and sends of one download block, before giving up.
constexpr int kBlockAttempts = 4;

std::uint64_t Now() { return host::TheClock().NowMs(); }

// Waits until the receive ring holds at least count bytes or the deadline (in the clock's
// milliseconds) has come, calling waiting as WaitForInput does.
bool WaitForInputUntil(std::uint8_t port, std::uint16_t count, std::uint64_t deadline,
                       const std::function<void()>& waiting) {
  waiting();
  // Every millisecond of the wait but the last ends with a look at the ring.
  for (std::uint64_t now = Now(); now + 1 < deadline; now = Now()) {
    const auto slice =
        static_cast<unsigned>(std::min<std::uint64_t>(deadline - 1 - now, kKeySliceMs));
    const bool arrived = AwaitBytes(port, count, slice);
    waiting();
    if (arrived) return true;
    if (DeviceGone(port)) return false;
  }
  if (Now() < deadline) host::TheClock().DelayMs(1);
  return false;
}

// The bytes an upload has taken off the receive ring and not used yet: it looks ahead at them
// to tell where a block starts.
class Receiver {
 public:
  Receiver(std::uint8_t port, const std::function<void()>& waiting)
      : port_(port), waiting_(waiting) {}

  // Waits as a wait for input does, at least a millisecond, until count bytes are at hand.
  bool Await(std::size_t count, std::uint64_t deadline) {
    Collect();
    const std::size_t missing = count > held_.size() ? count - held_.size() : 0;
    const bool arrived =
        WaitForInputUntil(port_, static_cast<std::uint16_t>(missing), deadline, waiting_);
    Collect();
    return arrived;
  }
  std::string_view Held() const { return held_; }
  ShortString Take(std::size_t count) {
    ShortString bytes = held_.substr(0, count);
    held_.erase(0, count);
    return bytes;
  }
  // Throws away everything received so far.
  void Flush() {
    held_.clear();
    FlushBuffers(port_, 'I');
  }

 private:
  // Takes what the ring holds a ring's count at a time: each count looks at the device.
  void Collect() {
    for (std::uint16_t count = BytesInBuffer(port_, 'I'); count > 0;
         count = BytesInBuffer(port_, 'I')) {
      for (; count > 0; --count) held_ += static_cast<char>(GetByte(port_));
    }
  }

  std::uint8_t port_;
  const std::function<void()>& waiting_;
  ShortString held_;
};

// Acknowledges what the register sent last, after throwing away whatever it has sent since:
// it sends nothing new before it has the ACK, so what waits can only be a copy of that block
// (sent while the cancel box or a slow disk held the ACK up), and acknowledging the copy as
// well would have a register that reads one answer for each send take the second ACK for
// its next block.
void Acknowledge(std::uint8_t port, Receiver& rx) {
  rx.Flush();
  PutByte(port, kAck);
}

// How the wait for a block ended.
enum class Arrival { Body, End, NoStart, NoBody };

// How the wait ended, and the block's body when one came.
struct Block {
  Arrival arrival;
  ShortString body;
};

// Waits for the next block, or for the repeat of a refused one, and takes its body. Where a
// block should start, STX starts it and EOT followed by kEndQuietMs of silence ends the upload
// (EOT ends no repeat); bytes after an EOT make it line noise, and the first of them is looked
// at as a start code anew. Any other first byte is the register's own start code when the
// block it starts checks; otherwise it is skipped, and so is every later byte up to STX (or
// EOT): line noise, copies of the header block, what is left of an earlier copy. Skipping and
// the quiet after EOT never make the wait longer: the start must come within one wait for
// input. The body then has a wait of its own for a next block, and what is left of that one
// wait for a repeat.
Block NextBlock(Receiver& rx, bool repeat) {
  const std::uint64_t deadline = Now() + kInputWaitMs;
  for (bool first = true, judge = true;; first = false) {
    if ((first || rx.Held().empty()) && !rx.Await(1, deadline)) return {Arrival::NoStart, {}};
    const char start = rx.Held().front();
    if (start == kEot && !repeat) {
      rx.Take(1);
      if (!rx.Await(1, std::min(deadline, Now() + kEndQuietMs))) return {Arrival::End, {}};
      judge = true;
      continue;
    }
    if (start == kStx) {
      rx.Take(1);
      if (!rx.Await(kBlockBodySize, repeat ? deadline : Now() + kInputWaitMs)) {
        return {Arrival::NoBody, {}};
      }
      return {Arrival::Body, rx.Take(kBlockBodySize)};
    }
    StartCode judged = judge ? JudgeStartCode(rx.Held()) : StartCode::DoesNotStart;
    judge = false;
    while (judged == StartCode::Undecided) {
      if (!rx.Await(rx.Held().size() + 1, deadline)) return {Arrival::NoStart, {}};
      judged = JudgeStartCode(rx.Held());
    }
    rx.Take(1);
    if (judged == StartCode::Starts) return {Arrival::Body, rx.Take(kBlockBodySize)};
  }
}

// A checked body, or the outcome that ends the upload instead (body then empty).
struct CheckedBody {
  LinkOutcome outcome;
  ShortString body;
};

// Answers NAK for every copy of a block whose check digits do not match, and takes the
// repeats; Completed with the first body that checks.
CheckedBody CheckBlockBody(std::uint8_t port, Receiver& rx, ShortString body) {
  for (int retries = 0; !BlockBodyChecks(body);) {
    // What is left of the bad copy is never the start of its repeat.
    rx.Flush();
    PutByte(port, kNak);
    if (++retries == kBlockAttempts) return {LinkOutcome::TooManyRetries, {}};
    Block repeat = NextBlock(rx, true);
    if (repeat.arrival != Arrival::Body) return {LinkOutcome::RetryTimeout, {}};
    body = std::move(repeat.body);
  }
  return {LinkOutcome::Completed, std::move(body)};
}

// Queues what the PC sends to the register after throwing away any reply still waiting: that
// one answers something sent before and must never be taken for the answer to this.
void SendFresh(std::uint8_t port, const ShortString& bytes) {
  FlushBuffers(port, 'I');
  PutString(port, bytes);
}

// Sends the block until the register acknowledges it.
LinkOutcome SendBlock(std::uint8_t port, const ShortString& block,
                      const std::function<void()>& waiting) {
  for (int tries = 0;;) {
    SendFresh(port, block);
    if (!WaitForInput(port, 1, waiting)) return LinkOutcome::AckTimeout;
    if (GetByte(port) == kAck) return LinkOutcome::Completed;
    if (++tries == kBlockAttempts) return LinkOutcome::TooManyErrors;
  }
}

}  // namespace

bool WaitForInput(std::uint8_t port, std::uint16_t count, const std::function<void()>& waiting) {
  return WaitForInputUntil(port, count, Now() + kInputWaitMs, waiting);
}

LinkOutcome ReceiveDump(std::uint8_t port, const ReceiveOperations& operations) {
  Receiver rx(port, operations.Waiting);
  if (!rx.Await(kHeaderBlock.size(), Now() + kInputWaitMs)) return LinkOutcome::HeaderTimeout;
  if (rx.Take(kHeaderBlock.size()) != kHeaderBlock) {
    PutByte(port, kNak);
    return LinkOutcome::HeaderTimeout;
  }
  Acknowledge(port, rx);
  operations.ShowLinkEstablished();
  std::uint32_t total = 0;
  const auto store = [&](const DumpRecord& record) {
    total += kDumpRecordSize;
    operations.ShowByteCount(total);
    return operations.StoreRecord(record);
  };
  AcknowledgedBlocks acknowledged;
  DumpRecord last{};
  for (;;) {
    Block block = NextBlock(rx, false);
    switch (block.arrival) {
      case Arrival::End:
        // A copy still held here is dropped: the register has not shown that it numbers its
        // blocks otherwise than the link does, so it was a repeat.
        return operations.FinishRecords() ? LinkOutcome::Completed : LinkOutcome::StoreFailed;
      case Arrival::NoStart:
        return LinkOutcome::BlockStartTimeout;
      case Arrival::NoBody:
        return LinkOutcome::BlockTimeout;
      case Arrival::Body:
        break;
    }
    const CheckedBody checked = CheckBlockBody(port, rx, std::move(block.body));
    if (checked.outcome != LinkOutcome::Completed) return checked.outcome;
    const ShortString& body = checked.body;
    if (acknowledged.TakesAsCopy(body)) {
      Acknowledge(port, rx);
      continue;
    }
    for (int held = acknowledged.HeldRecordsBefore(body); held > 0; --held) {
      if (!store(last)) return LinkOutcome::StoreFailed;
    }
    last = RecordFromHex(BlockBodyPayload(body));
    if (!store(last)) return LinkOutcome::StoreFailed;
    // A cancelled upload leaves its last good block unacknowledged.
    if (operations.CheckCancel()) return LinkOutcome::Cancelled;
    Acknowledge(port, rx);
    acknowledged.Note(body);
  }
}

LinkOutcome SendDump(std::uint8_t port, const SendOperations& operations) {
  do {
    SendFresh(port, ShortString(kHeaderBlock));
  } while (!WaitForInput(port, 1, operations.Waiting) && operations.RetryEnquiry());
  // A reply that came while the question was up counts here; none gives 0.
  if (GetByte(port) != kAck) return LinkOutcome::EnquiryFailed;
  operations.ShowLinkEstablished();
  std::uint32_t total = 0;
  char sequence = '0';
  for (;;) {
    const NextRecordResult next = operations.NextRecord();
    if (!next.ok) return LinkOutcome::ReadFailed;
    if (!next.present) {
      PutByte(port, kEot);
      return LinkOutcome::Completed;
    }
    if (operations.CheckCancel()) return LinkOutcome::Cancelled;
    if (LinkOutcome outcome = SendBlock(port, DataBlock(sequence, next.record), operations.Waiting);
        outcome != LinkOutcome::Completed) {
      return outcome;
    }
    total += kDumpRecordSize;
    operations.ShowByteCount(total);
    sequence = NextSequence(sequence);
  }
}

#include "transfer/link_protocol.h"

#include <algorithm>

#include "host/seams.h"
#include "screen/keyboard.h"
#include "screen/message_box.h"
#include "serial/serial_port.h"
#include "transfer/cancel_check.h"
#include "transfer/link_blocks.h"

using namespace host::key_codes;

namespace {

// Keys left waiting during a wait for input, for the cancel check to look at.
constexpr std::uint8_t kKeysKept = 5;
// The longest stretch of a wait for input between two looks at the keys.
constexpr unsigned kKeySliceMs = 100;
// Bad receptions of one upload block, and sends of one download block, before giving up.
constexpr int kBlockAttempts = 4;

// Throws the oldest waiting keys away, so that no more than kKeysKept stay.
void DropOldKeys() {
  while (KeyBufferCount() > kKeysKept) ReadKeyCode();
}

ShortString TakeBytes(std::uint8_t port, std::size_t count) {
  ShortString bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(GetByte(port));
  return bytes;
}

// Takes the body of a block whose start code has come and whose body is in the ring, and
// answers NAK for every copy whose check digits do not match, taking the repeats.
// Completed when a good body is in `body`.
LinkOutcome ReceiveBlockBody(std::uint8_t port, ShortString& body) {
  for (int retries = 0;;) {
    body = TakeBytes(port, kBlockBodySize);
    if (BlockBodyChecks(body)) return LinkOutcome::Completed;
    PutByte(port, kNak);
    if (++retries == kBlockAttempts) return LinkOutcome::TooManyRetries;
    if (!WaitForInput(port, kDataBlockSize)) return LinkOutcome::RetryTimeout;
    GetByte(port);  // the repeat's start code, not examined
  }
}

// Queues what the PC sends to the register after throwing away any reply still waiting: that
// one answers something sent before and must never be taken for the answer to this.
void SendFresh(std::uint8_t port, const ShortString& bytes) {
  FlushBuffers(port, 'I');
  PutString(port, bytes);
}

// Sends the block until the register acknowledges it.
LinkOutcome SendBlock(std::uint8_t port, const ShortString& block) {
  for (int tries = 0;;) {
    SendFresh(port, block);
    if (!WaitForInput(port, 1)) return LinkOutcome::AckTimeout;
    if (GetByte(port) == kAck) return LinkOutcome::Completed;
    if (++tries == kBlockAttempts) return LinkOutcome::TooManyErrors;
  }
}

}  // namespace

bool WaitForInput(std::uint8_t port, std::uint16_t count) {
  host::ShowScreen();
  // Every millisecond of the wait but the last ends with a look at the ring.
  for (unsigned left = kInputWaitMs - 1; left > 0;) {
    DropOldKeys();
    const unsigned slice = std::min(left, kKeySliceMs);
    if (AwaitBytes(port, count, slice)) {
      DropOldKeys();
      return true;
    }
    if (DeviceGone(port)) return false;
    left -= slice;
  }
  DropOldKeys();
  host::TheClock().DelayMs(1);
  return false;
}

LinkOutcome ReceiveDump(std::uint8_t port, const ReceiveOperations& operations) {
  if (!WaitForInput(port, kHeaderBlock.size())) return LinkOutcome::HeaderTimeout;
  if (TakeBytes(port, kHeaderBlock.size()) != kHeaderBlock) {
    PutByte(port, kNak);
    return LinkOutcome::HeaderTimeout;
  }
  PutByte(port, kAck);
  operations.ShowLinkEstablished();
  std::uint32_t total = 0;
  for (;;) {
    if (!WaitForInput(port, 1)) return LinkOutcome::BlockStartTimeout;
    if (GetByte(port) == kEot) {
      return operations.FinishRecords() ? LinkOutcome::Completed : LinkOutcome::StoreFailed;
    }
    if (!WaitForInput(port, kBlockBodySize)) return LinkOutcome::BlockTimeout;
    ShortString body;
    if (LinkOutcome outcome = ReceiveBlockBody(port, body); outcome != LinkOutcome::Completed) {
      return outcome;
    }
    total += kDumpRecordSize;
    operations.ShowByteCount(total);
    if (!operations.StoreRecord(RecordFromHex(BlockBodyPayload(body)))) {
      return LinkOutcome::StoreFailed;
    }
    // A cancelled upload leaves its last good block unacknowledged.
    if (CheckCancel()) return LinkOutcome::Cancelled;
    PutByte(port, kAck);
  }
}

LinkOutcome SendDump(std::uint8_t port, const SendOperations& operations) {
  do {
    SendFresh(port, ShortString(kHeaderBlock));
  } while (!WaitForInput(port, 1) && AskYesNo("No response to download enquiry, retry"));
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
    if (CheckCancel()) return LinkOutcome::Cancelled;
    if (LinkOutcome outcome = SendBlock(port, DataBlock(sequence, next.record));
        outcome != LinkOutcome::Completed) {
      return outcome;
    }
    total += kDumpRecordSize;
    operations.ShowByteCount(total);
    sequence = NextSequence(sequence);
  }
}

#include "link/line_evidence.h"

#include <algorithm>
#include <bit>

#include "link/link_blocks.h"
#include "serial/serial_port.h"

namespace {

// Enough for a header's and a few blocks' worth of what a wrong line makes of them.
constexpr std::size_t kKeptBytes = 16384;
// An echo begins within a character time or two of the PC's first byte, and a USB adapter
// or a UART's FIFO may hold it back a few tens of milliseconds more; a register answers only
// after the whole header or block has come.
constexpr std::uint64_t kEchoMs = 250;
// A glitch gives a byte or two that are none of the protocol's; a line at another speed or
// with other settings gives one for nearly every byte the register sends.
constexpr std::size_t kForeignBytes = 8;
constexpr std::uint8_t kBit7 = 0x80;

// What the register's side of the link is made of: digits, the control codes, CR.
bool IsProtocolByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == kStx || c == kEot || c == kEnq ||
         c == kAck || c == kCr || c == kNak;
}

// The bit that gives the low seven bits of c even parity.
bool EvenParityBit(char c) { return (std::popcount(static_cast<unsigned>(c & 0x7F)) & 1) != 0; }

bool HasBit7(char c) { return (static_cast<std::uint8_t>(c) & kBit7) != 0; }

bool IsDownloadOutcome(LinkOutcome outcome) {
  return outcome == LinkOutcome::EnquiryFailed || outcome == LinkOutcome::AckTimeout ||
         outcome == LinkOutcome::TooManyErrors;
}

bool FailedOnTheLine(LinkOutcome outcome) {
  switch (outcome) {
    case LinkOutcome::Completed:
    case LinkOutcome::StoreFailed:
    case LinkOutcome::ReadFailed:
    case LinkOutcome::Cancelled:
    case LinkOutcome::BlockMissing:
    case LinkOutcome::EndNotSent:
      return false;
    default:
      return true;
  }
}

}  // namespace

void LineEvidence::NoteUnused(std::string_view bytes, std::span<const std::uint64_t> at) {
  const std::size_t kept = std::min(bytes.size(), kKeptBytes - unused_.size());
  unused_.append(bytes.substr(0, kept));
  unusedAt_.insert(unusedAt_.end(), at.begin(), at.begin() + static_cast<std::ptrdiff_t>(kept));
}

void LineEvidence::NoteSent(std::string_view bytes, std::uint64_t at) {
  // Single answers (ACK, NAK, EOT) cannot be told from the register's own bytes.
  if (bytes.size() >= kHeaderBlock.size() && sent_.size() < 64) {
    sent_.push_back({std::string(bytes), at, unused_.size()});
  }
}

void LineEvidence::NoteBadBody(std::string_view body) {
  switch (JudgeBodyLength(body)) {
    case BodyLength::Shorter:
      ++shorterBodies_;
      break;
    case BodyLength::Longer:
      ++longerBodies_;
      break;
    case BodyLength::Record:
      break;
  }
}

// The unused byte at index came back as an echo of what was sent: after it went, and soon.
bool LineEvidence::EchoOf(const Sent& sent, std::size_t index) const {
  return index >= sent.unusedBefore && unusedAt_[index] <= sent.at + kEchoMs;
}

bool LineEvidence::Echoed() const {
  return std::any_of(sent_.begin(), sent_.end(), [this](const Sent& sent) {
    for (std::size_t at = unused_.find(sent.bytes, sent.unusedBefore); at != std::string::npos;
         at = unused_.find(sent.bytes, at + 1)) {
      if (EchoOf(sent, at)) return true;
    }
    return false;
  });
}

bool LineEvidence::RegisterSentItsHeader() const {
  for (std::size_t at = unused_.find(kHeaderBlock); at != std::string::npos;
       at = unused_.find(kHeaderBlock, at + 1)) {
    const bool echo = std::any_of(sent_.begin(), sent_.end(), [this, at](const Sent& sent) {
      return sent.bytes == kHeaderBlock && EchoOf(sent, at);
    });
    if (!echo) return true;
  }
  return false;
}

std::optional<RegisterParity> LineEvidence::ParityInBit7(bool answers) const {
  std::string masked = unused_;
  for (char& c : masked) c = static_cast<char>(c & 0x7F);
  for (std::size_t at = masked.find(kHeaderBlock); at != std::string::npos;
       at = masked.find(kHeaderBlock, at + 1)) {
    const std::string_view header = std::string_view(unused_).substr(at, kHeaderBlock.size());
    const auto all = [header](auto rule) {
      return std::all_of(header.begin(), header.end(), rule);
    };
    if (all([](char c) { return !HasBit7(c); })) continue;
    if (all([](char c) { return HasBit7(c) == EvenParityBit(c); })) return RegisterParity::Even;
    if (all([](char c) { return HasBit7(c) != EvenParityBit(c); })) return RegisterParity::Odd;
    if (all(HasBit7)) return RegisterParity::Mark;
  }
  // A lone answer to the PC: ACK has an even count of ones, NAK an odd one. It counts only
  // where no other byte had bit 7 set, as random noise has.
  if (!answers) return std::nullopt;
  const char ackWithBit7 = static_cast<char>(kAck | kBit7);
  const char nakWithBit7 = static_cast<char>(kNak | kBit7);
  const bool othersWithBit7 = std::any_of(unused_.begin(), unused_.end(), [&](char c) {
    return HasBit7(c) && c != ackWithBit7 && c != nakWithBit7;
  });
  if (othersWithBit7) return std::nullopt;
  const bool ack = unused_.find(ackWithBit7) != std::string::npos;
  const bool nak = unused_.find(nakWithBit7) != std::string::npos;
  if (ack && nak) return RegisterParity::Mark;
  if (ack) return RegisterParity::OddOrMark;
  if (nak) return RegisterParity::EvenOrMark;
  return std::nullopt;
}

bool LineEvidence::ForeignBytes() const {
  const auto foreign =
      std::count_if(unused_.begin(), unused_.end(), [](char c) { return !IsProtocolByte(c); });
  return static_cast<std::size_t>(foreign) >= kForeignBytes;
}

LinkResult LineEvidence::Judge(LinkOutcome outcome, std::uint8_t lineStatus,
                               bool deviceGone) const {
  LinkResult result{.outcome = outcome};
  if (!FailedOnTheLine(outcome)) return result;
  const bool download = IsDownloadOutcome(outcome);
  if (download && headerRefused_) {
    result.cause = LinkCause::HeaderRefused;
  } else if (download && RegisterSentItsHeader()) {
    result.cause = LinkCause::RegisterSending;
  } else if (download && Echoed()) {
    result.cause = LinkCause::Echo;
  } else if (const std::optional<RegisterParity> parity = ParityInBit7(download); parity) {
    result.cause = LinkCause::ParityInBit7;
    result.parity = *parity;
  } else if (!download && (longerBodies_ > 0 || shorterBodies_ > 0)) {
    result.cause =
        longerBodies_ >= shorterBodies_ ? LinkCause::BlockTooLong : LinkCause::BlockTooShort;
  } else if (!deviceGone && (ForeignBytes() || (lineStatus & (LineParity | LineFraming)) != 0)) {
    result.cause = LinkCause::LineMismatch;
  }
  return result;
}

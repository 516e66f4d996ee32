// How an exchange with the cash register ended, and which way it went: the register sending
// (upload) or receiving (download); and, where the bytes on the line show it, why it failed.
#pragma once

#include <cstdint>

enum class LinkOutcome {
  Completed,
  HeaderTimeout,
  BlockStartTimeout,
  BlockTimeout,
  RetryTimeout,
  TooManyRetries,
  StoreFailed,
  EnquiryFailed,
  AckTimeout,
  TooManyErrors,
  ReadFailed,
  Cancelled,
  // Upload: a register that numbers its blocks as the link does skipped one; nothing after
  // the gap was kept.
  BlockMissing,
  // Download: every record was acknowledged, but the device went before the EOT had left.
  EndNotSent,
};

enum class LinkDirection { Upload, Download };

// What the bytes the PC heard show of why an exchange failed. Only evidence counts: a line
// that stayed silent has no cause beyond its time-out.
enum class LinkCause {
  None,
  Echo,             // the PC hears its own bytes: a cable or adapter that loops them back
  RegisterSending,  // in a download the register sent its own header block: keyed to 996
  HeaderRefused,    // the register answered the download's header block with NAK
  ParityInBit7,     // the register's bytes carry a parity bit in bit 7: 7 data bits
  LineMismatch,     // bytes that are none of the protocol's, or line errors: settings differ
  BlockTooShort,    // the register's blocks end before a record's 136 digits
  BlockTooLong,     // the register's blocks go on past a record's 136 digits and check digits
  BlockSkipped,     // the register's numbering skipped a block
};

// The parity a register's bit 7 carries. A lone ACK or NAK cannot tell odd or even parity
// from mark parity, which sets bit 7 on every byte.
enum class RegisterParity { Even, Odd, Mark, OddOrMark, EvenOrMark };

struct LinkResult {
  LinkOutcome outcome = LinkOutcome::Completed;
  LinkCause cause = LinkCause::None;
  // ParityInBit7: the parity that the register's bytes carry.
  RegisterParity parity = RegisterParity::Even;
  // BlockSkipped: the block that did not come, counted from 1.
  std::uint32_t missingBlock = 0;

  friend bool operator==(const LinkResult&, const LinkResult&) = default;
};

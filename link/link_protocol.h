// The two exchanges with the cash register over the configured, already opened serial port:
// receiving a dump (upload: the register sends, the PC checks and acknowledges each block) and
// sending one (download: the PC sends, the register acknowledges). The screens and the shell
// commands that run them plug in what they show and where the records go to or come from.
#pragma once

#include <cstdint>
#include <functional>

#include "link/dump_file.h"
#include "link/link_outcome.h"
#include "serial/serial_port.h"

// Every wait for serial input lasts up to this many milliseconds.
constexpr unsigned kInputWaitMs = 10000;
// An upload ends with an EOT after which the line stays quiet this long. A register may pause
// about a second between blocks, so an EOT that was line noise is followed by the next block
// within that; bytes that come after an EOT and make no block (a CR LF, a 00h, the header
// again, as a register's line driver may send on its way out) do not undo it. Each upload's
// end costs this much.
constexpr unsigned kEndQuietMs = 1500;

struct ReceiveOperations {
  // The header block has been accepted.
  std::function<void()> ShowLinkEstablished;
  // The byte total after each good block.
  std::function<void(std::uint32_t total)> ShowByteCount;
  // Keeps one good record; false when it could not (it has told the user why).
  std::function<bool(const DumpRecord& record)> StoreRecord;
  // EOT has come: keeps what is still held; false when it could not.
  std::function<bool()> FinishRecords;
  // After each good block is kept: true when the user has asked for the upload to end.
  std::function<bool()> CheckCancel;
  // As every wait for the register starts and between its slices.
  std::function<void()> Waiting;
  // How long the register has to send its header block.
  std::uint64_t headerWaitMs = kInputWaitMs;
};

struct NextRecordResult {
  bool ok = true;        // false: the source could not read (it has told the user why)
  bool present = false;  // false: the records are at an end
  DumpRecord record{};
};

struct SendOperations {
  // The register has acknowledged the header block.
  std::function<void()> ShowLinkEstablished;
  // The byte total after each acknowledged block.
  std::function<void(std::uint32_t total)> ShowByteCount;
  // The record for the next block.
  std::function<NextRecordResult()> NextRecord;
  // Before each block is sent: true when the user has asked for the download to end.
  std::function<bool()> CheckCancel;
  // As every wait for the register starts and between its slices.
  std::function<void()> Waiting;
  // No response to the enquiry: true to send it again.
  std::function<bool()> RetryEnquiry;
  // The clock's milliseconds past which no enquiry's answer is waited for: the user gave the
  // register so long to begin.
  std::uint64_t enquiryDeadline = UINT64_MAX;
};

// The PC's side of an upload. The register may have sent its header block before this starts;
// what comes before the header is passed over. Line noise where a block should start is
// skipped, and a copy of a block (or of the header) that the register sent again for want of
// an ACK is acknowledged again where it needs one, and kept once. Nothing the register sent
// is thrown away unread.
[[nodiscard]] LinkResult ReceiveDump(SerialPort& port, const ReceiveOperations& operations);
// The PC's side of a download. The user may repeat an unanswered enquiry; only NAK refuses
// the enquiry or a block, and other bytes where the answer should be are passed over. The
// download is complete once its EOT has gone to the device.
[[nodiscard]] LinkResult SendDump(SerialPort& port, const SendOperations& operations);

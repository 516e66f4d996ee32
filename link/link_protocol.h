// The two exchanges with the cash register over the configured, already opened serial port:
// receiving a dump (upload: the register sends, the PC checks and acknowledges each block) and
// sending one (download: the PC sends, the register acknowledges). The screens and the shell
// commands that run them plug in what they show and where the records go to or come from.
#pragma once

#include <cstdint>
#include <functional>

#include "link/dump_file.h"
#include "link/link_outcome.h"

// Every wait for serial input lasts up to this many milliseconds.
constexpr unsigned kInputWaitMs = 10000;
// An upload ends with an EOT after which the line stays quiet this long; a byte within it
// makes the EOT line noise. The register sends a block's bytes back to back and starts its
// next block as soon as it has the ACK, so noise read as EOT, in place of a start code or
// just before one, is followed by the block within a few character times: at the slowest line
// (600 baud, 12 bits a character) three take 60 ms; a USB adapter or a UART's FIFO may hold
// bytes back another 20 ms; the rest is margin. Each upload's end costs this much.
constexpr unsigned kEndQuietMs = 120;

// Waits until the port's receive ring holds at least count bytes: false after about 10
// seconds, or at once when the port's device has gone. waiting is called as the wait starts
// and after each of its slices of at most 250 ms.
[[nodiscard]] bool WaitForInput(std::uint8_t port, std::uint16_t count,
                                const std::function<void()>& waiting);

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
};

// The PC's side of an upload. The register may have sent its header block before this starts.
// Line noise where a block should start is skipped, an EOT followed by more bytes is noise,
// and a copy of the block just acknowledged is acknowledged again but kept once.
LinkOutcome ReceiveDump(std::uint8_t port, const ReceiveOperations& operations);
// The PC's side of a download. The user may repeat an unanswered enquiry.
LinkOutcome SendDump(std::uint8_t port, const SendOperations& operations);

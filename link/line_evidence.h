// What the PC heard during an exchange that the exchange had no use for, and what it sent:
// the evidence from which a failed exchange tells its cause (a cable that echoes, a register
// keyed to the other job, a parity bit where Setup has none, a line at another speed, blocks
// of another length). It keeps no more than the first kKeptBytes of what it is told.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/serial_device.h"
#include "link/link_outcome.h"

class LineEvidence {
 public:
  // Bytes from the register that the exchange passed over, each received at its `at` (the
  // clock's milliseconds).
  void NoteUnused(std::string_view bytes, std::span<const std::uint64_t> at);
  // What the PC sent at `at`.
  void NoteSent(std::string_view bytes, std::uint64_t at);
  // A block body that failed its check or never came whole.
  void NoteBadBody(std::string_view body);
  // The register answered the download's header block with NAK.
  void NoteHeaderRefused() { headerRefused_ = true; }

  // True once more bytes that are none of the protocol's have come than a glitch gives.
  [[nodiscard]] bool ForeignBytes() const;

  // The cause of an exchange that ended in outcome, as far as the evidence shows it, with the
  // port's line status and whether its device has gone; None for an exchange that did not fail
  // on the line. A device that went away is a cause of its own, and the noise and line errors
  // a hang-up makes on its way out are none.
  [[nodiscard]] LinkResult Judge(LinkOutcome outcome, std::uint8_t lineStatus,
                                 bool deviceGone) const;

 private:
  struct Sent {
    std::string bytes;
    std::uint64_t at;
    std::size_t unusedBefore;  // the unused bytes noted before it went
  };
  [[nodiscard]] bool EchoOf(const Sent& sent, std::size_t index) const;
  [[nodiscard]] bool Echoed() const;
  [[nodiscard]] bool RegisterSentItsHeader() const;
  [[nodiscard]] std::optional<RegisterParity> ParityInBit7(bool answers) const;

  // Every unused byte, and when it was received.
  std::string unused_;
  std::vector<std::uint64_t> unusedAt_;
  std::vector<Sent> sent_;
  bool headerRefused_ = false;
  int shorterBodies_ = 0;
  int longerBodies_ = 0;
};

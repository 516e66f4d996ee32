// The progress line of a shell transfer on standard error: records, bytes, the rate and the
// time since the link was established, and for a download the share done and the time left.
// On a terminal one line redrawn in place at most four times a second; otherwise a line of its
// own every ten seconds; nothing when quiet.
#pragma once

#include <cstdint>
#include <string>

#include "link/link_outcome.h"

class TransferProgress {
 public:
  // totalRecords: the records a download sends (ignored for an upload).
  TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet, bool terminal);

  // The link is established: the clock starts and the line shows.
  void Start();
  // The byte total after each block.
  void Count(std::uint32_t bytes);
  // Called while the link waits: redraws when a redraw is due.
  void Tick();
  // The exchange has ended: a terminal's line gets its last figures and its line end.
  void Finish();

  std::uint64_t Records() const;

  // The line for these figures, without a line end.
  static std::string Line(LinkDirection direction, std::uint64_t bytes, std::uint64_t elapsedMs,
                          std::uint64_t totalRecords);

 private:
  void Draw(bool due);

  LinkDirection direction_;
  std::uint64_t totalRecords_;
  bool quiet_;
  bool terminal_;
  bool started_ = false;
  std::uint64_t bytes_ = 0;
  std::uint64_t startMs_ = 0;
  std::uint64_t drawnMs_ = 0;
};

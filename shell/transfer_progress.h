// The progress line of a shell transfer on standard error: records, bytes, the rate and the
// time since the link was established, and for a download the share done and the time left.
// On a terminal that takes control sequences one line redrawn in place at most four times a
// second; otherwise a line of its own every ten seconds; nothing when quiet. On a terminal the
// line fits its width as it is at each redraw, dropping the figures that matter least.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "link/link_outcome.h"

// How standard error shows the line.
struct ProgressTerminal {
  // "\r", the figures and an erase to the line's end redraw the line in place; otherwise each
  // line is whole, with its line end.
  bool redraws = false;
  // The terminal's width in columns now, asked before each line; none for a pipe or a file,
  // whose lines are never cut.
  std::function<unsigned()> columns;
};

class TransferProgress {
 public:
  // totalRecords: the records a download sends (ignored for an upload). terminal: standard
  // error is a terminal, whose width and TERM the host tells.
  TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet, bool terminal);
  TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet,
                   ProgressTerminal terminal);

  // The link is established: the clock starts and the line shows.
  void Start();
  // The byte total after each block.
  void Count(std::uint32_t bytes);
  // Called while the link waits: redraws when a redraw is due.
  void Tick();
  // The exchange has ended: a redrawn line gets its last figures and its line end.
  void Finish();

  std::uint64_t Records() const;

  // The line for these figures, without a line end, in at most width characters: the figures
  // that matter least are left out first (the bytes, then the rate, then the time since the
  // start, then a download's time left), and records that do not fit alone are cut.
  static std::string Line(LinkDirection direction, std::uint64_t bytes, std::uint64_t elapsedMs,
                          std::uint64_t totalRecords, std::size_t width = std::string::npos);

 private:
  void Draw(bool due);

  LinkDirection direction_;
  std::uint64_t totalRecords_;
  bool quiet_;
  ProgressTerminal terminal_;
  bool started_ = false;
  std::uint64_t bytes_ = 0;
  std::uint64_t startMs_ = 0;
  std::uint64_t drawnMs_ = 0;
};

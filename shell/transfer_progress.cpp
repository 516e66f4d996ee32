/*
 * Keeps the byte count and the times of a transfer and writes them to standard error as a progress
 * line. Start must come first: until then Count stores the total but nothing is drawn. Count and
 * Tick both pass through Draw, which holds back until enough time has gone by since the last
 * drawing, and Finish closes a terminal's line.
 */
#include "shell/transfer_progress.h"

#include <cstdio>

#include "host/seams.h"
#include "link/dump_file.h"

namespace {

// A terminal's line is redrawn at most this often; a pipe gets a line this often.
constexpr std::uint64_t kTerminalRedrawMs = 250;
constexpr std::uint64_t kPlainLineMs = 10000;

std::uint64_t Now() { return host::TheClock().NowMs(); }

// Minutes and seconds, with fractions dropped: 125000 ms gives "2:05". Minutes run on past 59, so
// an hour is "60:00".
std::string Duration(std::uint64_t ms) {
  const std::uint64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace

TransferProgress::TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet,
                                   bool terminal)
    : direction_(direction), totalRecords_(totalRecords), quiet_(quiet), terminal_(terminal) {}

std::string TransferProgress::Line(LinkDirection direction, std::uint64_t bytes,
                                   std::uint64_t elapsedMs, std::uint64_t totalRecords) {
  const std::uint64_t records = bytes / kDumpRecordSize;
  // Bytes per second in whole numbers: 4800 bytes in 2500 ms give 1920. The test avoids dividing
  // by zero at the very start.
  const std::uint64_t rate = elapsedMs == 0 ? 0 : bytes * 1000 / elapsedMs;
  std::string line;
  if (direction == LinkDirection::Upload) {
    line = std::to_string(records) + " records";
  } else {
    // A download of no records counts as complete rather than dividing by zero.
    const std::uint64_t percent = totalRecords == 0 ? 100 : records * 100 / totalRecords;
    line = std::to_string(records) + " of " + std::to_string(totalRecords) + " records (" +
           std::to_string(percent) + "%)";
  }
  line += ", " + std::to_string(bytes) + " bytes, " + std::to_string(rate) + " bytes/s, " +
          Duration(elapsedMs);
  // The rate divides below, and more records than the total would make the unsigned subtraction
  // wrap to a huge time left.
  if (direction == LinkDirection::Download && rate > 0 && records <= totalRecords) {
    const std::uint64_t leftBytes = (totalRecords - records) * kDumpRecordSize;
    line += ", " + Duration(leftBytes * 1000 / rate) + " left";
  }
  return line;
}

void TransferProgress::Start() {
  started_ = true;
  startMs_ = drawnMs_ = Now();
  if (terminal_) Draw(true);
}

void TransferProgress::Count(std::uint32_t bytes) {
  // The link reports a running total, so it replaces the old figure and is not added to it.
  bytes_ = bytes;
  Tick();
}

void TransferProgress::Tick() {
  if (!started_) return;
  Draw(Now() - drawnMs_ >= (terminal_ ? kTerminalRedrawMs : kPlainLineMs));
}

void TransferProgress::Finish() {
  // A pipe gets no closing line, as its lines already end themselves.
  if (!started_ || !terminal_) return;
  Draw(true);
  if (!quiet_) std::fputs("\n", stderr);
  started_ = false;
}

std::uint64_t TransferProgress::Records() const { return bytes_ / kDumpRecordSize; }

void TransferProgress::Draw(bool due) {
  if (quiet_ || !due) return;
  // The same reading serves the elapsed time and the start of the next interval.
  drawnMs_ = Now();
  const std::string line = Line(direction_, bytes_, drawnMs_ - startMs_, totalRecords_);
  // On a terminal: back to the line's start, the figures, and the rest of the old line erased.
  const std::string text = terminal_ ? "\r" + line + "\x1b[K" : line + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

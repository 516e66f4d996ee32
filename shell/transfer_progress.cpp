#include "shell/transfer_progress.h"

#include <array>
#include <cstdio>
#include <utility>

#include "host/seams.h"
#include "host/standard_error.h"
#include "link/dump_file.h"

namespace {

// A redrawn line is redrawn at most this often; a line of its own comes this often.
constexpr std::uint64_t kRedrawMs = 250;
constexpr std::uint64_t kWholeLineMs = 10000;
// The width of a terminal that tells none, as terminals have it by default.
constexpr unsigned kAssumedColumns = 80;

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

ProgressTerminal StandardErrorTerminal(bool terminal) {
  if (!terminal) return {};
  return {.redraws = host::TerminalRedrawsLines(),
          .columns = [] { return host::StandardErrorColumns().value_or(kAssumedColumns); }};
}

// The figures of a line in the order shown; rank: the order in which they are kept where the
// width does not hold them all (0 first).
struct Figure {
  std::string text;
  int rank = 0;
};
constexpr int kLastRank = 4;

}  // namespace

TransferProgress::TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet,
                                   bool terminal)
    : TransferProgress(direction, totalRecords, quiet, StandardErrorTerminal(terminal)) {}

TransferProgress::TransferProgress(LinkDirection direction, std::uint64_t totalRecords, bool quiet,
                                   ProgressTerminal terminal)
    : direction_(direction),
      totalRecords_(totalRecords),
      quiet_(quiet),
      terminal_(std::move(terminal)) {}

std::string TransferProgress::Line(LinkDirection direction, std::uint64_t bytes,
                                   std::uint64_t elapsedMs, std::uint64_t totalRecords,
                                   std::size_t width) {
  const std::uint64_t records = bytes / kDumpRecordSize;
  const std::uint64_t rate = elapsedMs == 0 ? 0 : bytes * 1000 / elapsedMs;
  const bool upload = direction == LinkDirection::Upload;
  std::array<Figure, 5> figures;
  std::size_t count = 0;
  if (upload) {
    figures[count++] = {std::to_string(records) + " records", 0};
  } else {
    const std::uint64_t percent = totalRecords == 0 ? 100 : records * 100 / totalRecords;
    figures[count++] = {std::to_string(records) + " of " + std::to_string(totalRecords) +
                            " records (" + std::to_string(percent) + "%)",
                        0};
  }
  figures[count++] = {std::to_string(bytes) + " bytes", 4};
  figures[count++] = {std::to_string(rate) + " bytes/s", 3};
  figures[count++] = {Duration(elapsedMs), 2};
  if (!upload && rate > 0 && records <= totalRecords) {
    const std::uint64_t leftBytes = (totalRecords - records) * kDumpRecordSize;
    figures[count++] = {Duration(leftBytes * 1000 / rate) + " left", 1};
  }
  // The most ranks that fit, each figure after the first with ", " before it.
  std::size_t length = figures[0].text.size();
  if (length > width) return figures[0].text.substr(0, width);
  int kept = 0;
  for (int rank = 1; rank <= kLastRank; ++rank) {
    for (std::size_t i = 0; i < count; ++i) {
      if (figures[i].rank == rank) length += 2 + figures[i].text.size();
    }
    if (length > width) break;
    kept = rank;
  }
  std::string line;
  for (std::size_t i = 0; i < count; ++i) {
    if (figures[i].rank > kept) continue;
    if (!line.empty()) line += ", ";
    line += figures[i].text;
  }
  return line;
}

void TransferProgress::Start() {
  started_ = true;
  startMs_ = drawnMs_ = Now();
  if (terminal_.redraws) Draw(true);
}

void TransferProgress::Count(std::uint32_t bytes) {
  // The link reports a running total, so it replaces the old figure and is not added to it.
  bytes_ = bytes;
  Tick();
}

void TransferProgress::Tick() {
  if (!started_) return;
  Draw(Now() - drawnMs_ >= (terminal_.redraws ? kRedrawMs : kWholeLineMs));
}

void TransferProgress::Finish() {
  if (!started_ || !terminal_.redraws) return;
  Draw(true);
  if (!quiet_) std::fputs("\n", stderr);
  started_ = false;
}

std::uint64_t TransferProgress::Records() const { return bytes_ / kDumpRecordSize; }

void TransferProgress::Draw(bool due) {
  if (quiet_ || !due) return;
  drawnMs_ = Now();
  // The last column stays free: a terminal without deferred wrapping moves to the next row as
  // soon as a character lands there, and the return would then redraw on that row.
  std::size_t width = std::string::npos;
  if (terminal_.columns) {
    const unsigned columns = terminal_.columns();
    width = columns == 0 ? 0 : columns - 1;
  }
  const std::string line = Line(direction_, bytes_, drawnMs_ - startMs_, totalRecords_, width);
  // Redrawn: back to the line's start, the figures, and the rest of the old line erased.
  const std::string text = terminal_.redraws ? "\r" + line + "\x1b[K" : line + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

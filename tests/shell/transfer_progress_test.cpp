// The progress line's figures, how they are fitted to a width, and how often and in which form
// the line is written on a terminal that redraws, on one that does not and on a pipe, on the
// virtual clock.
#include "shell/transfer_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "host/seams.h"
#include "host_doubles/virtual_clock.h"

namespace {

TEST(TransferProgressLine, GivesRecordsBytesRateTimeAndForADownloadWhatIsLeft) {
  EXPECT_EQ(TransferProgress::Line(LinkDirection::Upload, 68 * 30, 2000, 0),
            "30 records, 2040 bytes, 1020 bytes/s, 0:02");
  EXPECT_EQ(TransferProgress::Line(LinkDirection::Download, 68 * 50, 75000, 200),
            "50 of 200 records (25%), 3400 bytes, 45 bytes/s, 1:15, 3:46 left");
  // Before the first block: no rate yet, so no time left.
  EXPECT_EQ(TransferProgress::Line(LinkDirection::Download, 0, 0, 200),
            "0 of 200 records (0%), 0 bytes, 0 bytes/s, 0:00");
}

// Narrower, the line leaves out the bytes, then the rate, then the time since the start, then
// a download's time left; records that do not fit alone are cut.
TEST(TransferProgressLine, LeavesOutWhatMattersLeastToFitTheWidth) {
  const struct {
    LinkDirection direction;
    std::size_t width;
    const char* line;
  } rows[] = {
      {LinkDirection::Download, 64,
       "50 of 200 records (25%), 3400 bytes, 45 bytes/s, 1:15, 3:46 left"},
      {LinkDirection::Download, 63, "50 of 200 records (25%), 45 bytes/s, 1:15, 3:46 left"},
      {LinkDirection::Download, 51, "50 of 200 records (25%), 1:15, 3:46 left"},
      {LinkDirection::Download, 39, "50 of 200 records (25%), 3:46 left"},
      {LinkDirection::Download, 33, "50 of 200 records (25%)"},
      {LinkDirection::Download, 20, "50 of 200 records (2"},
      {LinkDirection::Download, 0, ""},
      {LinkDirection::Upload, 43, "50 records, 3400 bytes, 45 bytes/s, 1:15"},
      {LinkDirection::Upload, 39, "50 records, 45 bytes/s, 1:15"},
      {LinkDirection::Upload, 27, "50 records, 1:15"},
      {LinkDirection::Upload, 15, "50 records"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    const std::string line = TransferProgress::Line(row.direction, 68 * 50, 75000, 200, row.width);
    EXPECT_EQ(line, row.line);
    EXPECT_LE(line.size(), row.width);
  }
}

// What the progress writes for blocks counted at these times (ms), then its end.
std::string Written(bool quiet, const ProgressTerminal& terminal) {
  host::VirtualClock clock;
  host::UseClock(clock);
  testing::internal::CaptureStderr();
  TransferProgress progress(LinkDirection::Upload, 0, quiet, terminal);
  progress.Start();
  for (const std::uint64_t at : {100, 200, 300, 9000, 10000, 10100}) {
    clock.AdvanceTo(at);
    progress.Count(static_cast<std::uint32_t>(at / 100 * 68));
  }
  progress.Finish();
  return testing::internal::GetCapturedStderr();
}

TEST(TransferProgress, RedrawsATerminalsLineAtMostFourTimesASecondAndAPipeEveryTenSeconds) {
  EXPECT_EQ(Written(false, {.redraws = true, .columns = nullptr}),
            "\r0 records, 0 bytes, 0 bytes/s, 0:00\x1b[K"
            "\r3 records, 204 bytes, 680 bytes/s, 0:00\x1b[K"
            "\r90 records, 6120 bytes, 680 bytes/s, 0:09\x1b[K"
            "\r100 records, 6800 bytes, 680 bytes/s, 0:10\x1b[K"
            "\r101 records, 6868 bytes, 680 bytes/s, 0:10\x1b[K\n");
  EXPECT_EQ(Written(false, {}), "100 records, 6800 bytes, 680 bytes/s, 0:10\n");
  EXPECT_EQ(Written(true, {.redraws = true, .columns = nullptr}), "");
}

// Each line fits the width the terminal has when it is written, one column short of it; a
// terminal that cannot redraw gets whole lines as a pipe does, with no control character.
TEST(TransferProgress, FitsEachLineToTheTerminalsWidthOfTheMoment) {
  unsigned columns = 80;
  const auto width = [&columns] { return columns; };
  host::VirtualClock clock;
  host::UseClock(clock);
  testing::internal::CaptureStderr();
  TransferProgress progress(LinkDirection::Upload, 0, false, {.redraws = true, .columns = width});
  progress.Start();
  clock.AdvanceTo(1000);
  progress.Count(68 * 10);
  columns = 30;
  clock.AdvanceTo(2000);
  progress.Count(68 * 20);
  progress.Finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r0 records, 0 bytes, 0 bytes/s, 0:00\x1b[K"
            "\r10 records, 680 bytes, 680 bytes/s, 0:01\x1b[K"
            "\r20 records, 680 bytes/s, 0:02\x1b[K"
            "\r20 records, 680 bytes/s, 0:02\x1b[K\n");

  columns = 31;
  EXPECT_EQ(Written(false, {.redraws = false, .columns = width}),
            "100 records, 680 bytes/s, 0:10\n");
}

}  // namespace

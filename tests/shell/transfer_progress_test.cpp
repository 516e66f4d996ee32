// The progress line's figures, and how often it is written on a terminal and on a pipe, on
// the virtual clock.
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

// What the progress writes for blocks counted at these times (ms), then its end.
std::string Written(bool quiet, bool terminal) {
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
  EXPECT_EQ(Written(false, true),
            "\r0 records, 0 bytes, 0 bytes/s, 0:00\x1b[K"
            "\r3 records, 204 bytes, 680 bytes/s, 0:00\x1b[K"
            "\r90 records, 6120 bytes, 680 bytes/s, 0:09\x1b[K"
            "\r100 records, 6800 bytes, 680 bytes/s, 0:10\x1b[K"
            "\r101 records, 6868 bytes, 680 bytes/s, 0:10\x1b[K\n");
  EXPECT_EQ(Written(false, false), "100 records, 6800 bytes, 680 bytes/s, 0:10\n");
  EXPECT_EQ(Written(true, true), "");
}

}  // namespace

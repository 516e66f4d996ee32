// The real clock's deadlines: a run of delays never ends before its own, one left behind by a
// pause is not kept (the next delay counts from now), and a signal does not cut a delay short.
// Only the earliest end is checked; how late a delay ends depends on the machine's load.
#include "host/real_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/thread_signals.h"

namespace {

using std::chrono::milliseconds;

milliseconds Since(host::SteadyTime start) {
  return std::chrono::duration_cast<milliseconds>(host::SteadyNow() - start);
}

TEST(RealClockTest, ReadsTheSteadyClockInMillisecondsAndNeverGoesBack) {
  host::RealClock clock;
  std::uint64_t last = 0;
  for (int i = 0; i < 1000; ++i) {
    const auto before =
        std::chrono::duration_cast<milliseconds>(host::SteadyNow().time_since_epoch());
    const std::uint64_t now = clock.NowMs();
    const auto after =
        std::chrono::duration_cast<milliseconds>(host::SteadyNow().time_since_epoch());
    ASSERT_GE(now, last);
    ASSERT_GE(now, static_cast<std::uint64_t>(before.count()));
    ASSERT_LE(now, static_cast<std::uint64_t>(after.count()));
    last = now;
  }
}

// Each delay's deadline is the last one plus its own milliseconds: from the first call on, the
// delays end no sooner than their running sum.
TEST(RealClockTest, ChainedDelaysNeverEndBeforeTheirDeadlines) {
  host::RealClock clock;
  const host::SteadyTime start = host::SteadyNow();
  unsigned sum = 0;
  for (const unsigned ms : {0u, 1u, 20u, 1u, 1u, 1u, 5u}) {
    clock.DelayMs(ms);
    sum += ms;
    EXPECT_GE(Since(start), milliseconds(sum)) << "the delay of " << ms << " ms";
  }
}

// After a pause the last deadline lies far behind; a delay counted from it would be over at
// once.
TEST(RealClockTest, ADeadlineLeftBehindByAPauseIsNotKept) {
  host::RealClock clock;
  clock.DelayMs(1);
  std::this_thread::sleep_for(milliseconds(100));
  const host::SteadyTime start = host::SteadyNow();
  clock.DelayMs(30);
  EXPECT_GE(Since(start), milliseconds(30));
}

// Signals interrupt the sleep; each time it resumes to the same deadline.
TEST(RealClockTest, ADelayGoesOnThroughSignalsToItsDeadline) {
  InterruptingSignal signal;
  host::RealClock clock;
  milliseconds slept{0};
  InterruptedThread sleeping(signal, [&] {
    const host::SteadyTime start = host::SteadyNow();
    clock.DelayMs(1000);
    slept = Since(start);
  });
  int interruptions = 0;
  for (int i = 0; i < 3; ++i) {
    if (sleeping.InterruptWhenBlocked()) ++interruptions;
  }
  sleeping.Join();
  EXPECT_GT(interruptions, 0);
  EXPECT_GE(slept, milliseconds(1000));
}

}  // namespace

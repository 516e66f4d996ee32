// The real clock: the steady clock, with delays that sleep to absolute deadlines so that a
// run of 1 ms delays keeps time on a busy machine. SteadyNow is the program's one reading of
// it, also for the parts that wait on the machine's time whichever clock the seam holds.
#pragma once

#include <chrono>

#include "host/clock.h"

namespace host {

using SteadyTime = std::chrono::steady_clock::time_point;

// Lock-free and safe in a signal handler, as clock_gettime is.
SteadyTime SteadyNow();

class RealClock : public Clock {
 public:
  std::uint64_t NowMs() override;
  // Each delay's deadline is the last one plus ms, so that 10000 delays of 1 ms take 10
  // seconds; after a pause longer than a few milliseconds the chain starts again from now.
  void DelayMs(unsigned ms) override;
  Date Today() override;

 private:
  SteadyTime lastDeadline_{};
};

}  // namespace host

// The real clock: CLOCK_MONOTONIC, with delays that sleep to absolute deadlines so that a
// run of 1 ms delays keeps time on a busy machine.
#pragma once

#include "host/clock.h"

namespace host {

class RealClock : public Clock {
 public:
  std::uint64_t NowMs() override;
  // Each delay's deadline is the last one plus ms, so that 10000 delays of 1 ms take 10
  // seconds; after a pause longer than a few milliseconds the chain starts again from now.
  void DelayMs(unsigned ms) override;
  Date Today() override;

 private:
  long long lastDeadlineNs_ = 0;
};

}  // namespace host

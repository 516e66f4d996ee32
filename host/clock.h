// The clock seam: the calibrated 1 ms delay, a monotonic time and today's date. The real
// clock sleeps to absolute deadlines; the virtual one advances at once and fires what tests
// scheduled on it.
#pragma once

#include <cstdint>

namespace host {

struct Date {
  int year = 1994;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale.
  virtual std::uint64_t NowMs() = 0;
  // The calibrated delay of ms milliseconds.
  virtual void DelayMs(unsigned ms) = 0;
  virtual Date Today() = 0;
};

}  // namespace host

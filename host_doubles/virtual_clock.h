// Virtual time for tests: a delay advances the clock at once, and whatever a test scheduled
// (a key typed, a byte from the register) happens at its moment on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "host/clock.h"

namespace host {

class VirtualClock : public Clock {
 public:
  std::uint64_t NowMs() override { return now_; }
  void DelayMs(unsigned ms) override { AdvanceTo(now_ + ms); }
  Date Today() override { return today_; }

  void SetToday(Date date) { today_ = date; }
  // Runs `action` when the clock reaches `at` (at once on the next advance when it has).
  void At(std::uint64_t at, std::function<void()> action);
  // Moves the clock to `at`, running the scheduled actions in time order on the way.
  void AdvanceTo(std::uint64_t at);
  // The time of the earliest scheduled action, or `limit` when there is none before it.
  std::uint64_t NextEventBefore(std::uint64_t limit) const;

 private:
  std::uint64_t now_ = 0;
  Date today_{};
  std::multimap<std::uint64_t, std::function<void()>> events_;
};

}  // namespace host

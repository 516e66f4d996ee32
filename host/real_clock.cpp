#include "host/real_clock.h"

#include <time.h>

#include <cerrno>

namespace host {
namespace {

constexpr auto kChainSlack = std::chrono::milliseconds(5);

}  // namespace

SteadyTime SteadyNow() { return std::chrono::steady_clock::now(); }

std::uint64_t RealClock::NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyNow().time_since_epoch())
          .count());
}

void RealClock::DelayMs(unsigned ms) {
  const SteadyTime now = SteadyNow();
  if (lastDeadline_ < now - kChainSlack) lastDeadline_ = now;
  lastDeadline_ += std::chrono::milliseconds(ms);
  // The steady clock is CLOCK_MONOTONIC on Linux, so its time points are that clock's
  // deadlines; an interrupted sleep resumes to the same deadline.
  const auto sinceStart = lastDeadline_.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceStart);
  const timespec deadline{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(std::chrono::nanoseconds(sinceStart - seconds).count())};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

Date RealClock::Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace host

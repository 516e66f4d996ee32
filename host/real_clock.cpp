#include "host/real_clock.h"

#include <time.h>

#include <cerrno>

namespace host {
namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

constexpr long long kChainSlackNs = 5000000;  // 5 ms

}  // namespace

std::uint64_t RealClock::NowMs() { return static_cast<std::uint64_t>(MonotonicNs() / 1000000); }

void RealClock::DelayMs(unsigned ms) {
  const long long now = MonotonicNs();
  if (lastDeadlineNs_ < now - kChainSlackNs) lastDeadlineNs_ = now;
  lastDeadlineNs_ += static_cast<long long>(ms) * 1000000LL;
  timespec deadline{static_cast<time_t>(lastDeadlineNs_ / 1000000000LL),
                    static_cast<long>(lastDeadlineNs_ % 1000000000LL)};
  // An interrupted sleep resumes to the same deadline.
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

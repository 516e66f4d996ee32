/*
 * Keeps a time that moves only forward and runs the due actions from a map ordered by moment.
 */
#include "host_doubles/virtual_clock.h"

#include <utility>

namespace host {

void VirtualClock::At(std::uint64_t at, std::function<void()> action) {
  events_.emplace(at, std::move(action));
}

void VirtualClock::AdvanceTo(std::uint64_t at) {
  while (!events_.empty() && events_.begin()->first <= at) {
    auto first = events_.begin();
    if (first->first > now_) now_ = first->first;
    // Taken out of the map before it runs, so an action that itself advances the clock cannot run
    // twice.
    auto action = std::move(first->second);
    events_.erase(first);
    action();
  }
  if (at > now_) now_ = at;
}

std::uint64_t VirtualClock::NextEventBefore(std::uint64_t limit) const {
  if (events_.empty() || events_.begin()->first > limit) return limit;
  return events_.begin()->first;
}

}  // namespace host

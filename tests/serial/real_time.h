// Waiting on real time in the pseudo-terminal tests: poll a condition until it holds. The
// limit only keeps a broken build from hanging; no test asserts on how long anything took.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline bool Eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

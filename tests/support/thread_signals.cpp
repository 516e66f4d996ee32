/*
 * Breaks into a thread's blocked system call with a signal and confirms that the handler ran. The
 * count of caught signals is one for the whole process: InterruptingSignal sets it to zero, and
 * InterruptedThread watches it rise after sending. The signal object must outlive the thread
 * object, which keeps a reference to it.
 */
#include "tests/support/thread_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

std::atomic<int> caught{0};

// The handler only counts; that it runs at all is what ends the blocked call.
void Catch(int) { caught.fetch_add(1, std::memory_order_relaxed); }

// State S in the thread's stat line: asleep in an interruptible wait, as a blocked read, write
// or sleep is. The state follows the name in parentheses, which may itself hold any character.
bool IsAsleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string line{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const std::size_t nameEnd = line.rfind(')');
  // In "12 (ab) S" the last parenthesis is at index 6 and the state at 6 + 2 = 8.
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

}  // namespace

InterruptingSignal::InterruptingSignal() {
  struct sigaction action {};
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGUSR1, &action, &previous_);
  caught = 0;
}

InterruptingSignal::~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }

int InterruptingSignal::Caught() const { return caught.load(); }

InterruptedThread::InterruptedThread(const InterruptingSignal& signal, std::function<void()> body)
    : signal_(signal), thread_([this, body = std::move(body)] {
        // The constructor waits for this id, so InterruptWhenBlocked has a real thread to look up.
        id_ = gettid();
        body();
        done_ = true;
      }) {
  while (id_ == 0) std::this_thread::yield();
}

bool InterruptedThread::InterruptWhenBlocked() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const auto over = [&] { return done_ || std::chrono::steady_clock::now() > limit; };
  while (!IsAsleep(id_)) {
    if (over()) return false;
    std::this_thread::yield();
  }
  // Taken before the signal is sent; a count taken afterwards could already include it, and the
  // loop below would wait in vain.
  const int before = signal_.Caught();
  if (pthread_kill(thread_.native_handle(), SIGUSR1) != 0) return false;
  while (signal_.Caught() == before) {
    if (over()) return false;
    std::this_thread::yield();
  }
  return true;
}

void InterruptedThread::Join() {
  if (thread_.joinable()) thread_.join();
}

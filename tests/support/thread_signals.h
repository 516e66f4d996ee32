// Signals that interrupt a thread blocked in a system call: while an InterruptingSignal lives,
// SIGUSR1 is caught without SA_RESTART, so that a read, write or sleep it interrupts ends with
// EINTR (or with what it had done so far); an InterruptedThread runs a body that the test
// interrupts once it is seen asleep in the kernel.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

class InterruptingSignal {
 public:
  InterruptingSignal();
  ~InterruptingSignal();
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  // How many signals the handler has caught since this was made.
  int Caught() const;

 private:
  struct sigaction previous_ {};
};

class InterruptedThread {
 public:
  // Starts body on a thread of its own.
  InterruptedThread(const InterruptingSignal& signal, std::function<void()> body);
  ~InterruptedThread() { Join(); }
  InterruptedThread(const InterruptedThread&) = delete;
  InterruptedThread& operator=(const InterruptedThread&) = delete;

  // Waits until the thread sleeps in the kernel, sends it the signal and waits until the
  // handler has run. False once the body has ended first, or after 10 seconds.
  [[nodiscard]] bool InterruptWhenBlocked();
  // The body has returned.
  bool Done() const { return done_; }
  void Join();

 private:
  const InterruptingSignal& signal_;
  std::atomic<pid_t> id_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

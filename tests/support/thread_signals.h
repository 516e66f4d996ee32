// Signals that interrupt a thread blocked in a system call: while an InterruptingSignal lives,
// SIGUSR1 is caught without SA_RESTART, so a read, write or sleep that it interrupts ends with
// EINTR (or with what it had done so far), and InterruptWhenBlocked sends it once the thread is
// seen asleep in the kernel.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <functional>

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

// The calling thread's id as /proc names it.
pid_t ThisThreadId();

// Waits until the thread (tid its id) sleeps in the kernel, sends it SIGUSR1 and waits until
// the handler has run. False once over() holds first (the thread is done) or after 10 seconds.
[[nodiscard]] bool InterruptWhenBlocked(const InterruptingSignal& signal, pthread_t thread,
                                        pid_t tid, const std::function<bool()>& over);

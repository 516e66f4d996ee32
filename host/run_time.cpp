#include "host/run_time.h"

#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

#include "host/host_state.h"

namespace host {
namespace {

auto& exitProcedures = TheHostState().exitProcedures;
std::atomic<bool> endRequested{false};
int endPipe[2] = {-1, -1};

// The stack of the thread that runs (its top and its size), for telling a stack overflow from
// any other fault. Plain thread-local values, so that a signal handler may read them.
thread_local std::uintptr_t stackTop = 0;
thread_local std::uintptr_t stackSize = 0;

constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr int kThreadSlots = 8;
constexpr int kRestoreSlots = 8;
// How long the thread that ends the program waits for the others to stop.
constexpr long kStopWaitNs = 100'000'000;
constexpr unsigned kWatchdogSeconds = 1;

// The signals of a program that is broken, each a run-time error: an invalid memory access,
// an arithmetic fault, and abort (a failed assertion, an exception nobody caught), an illegal
// instruction, a trap and a forbidden system call. None of them returns to where it struck,
// which would only run into the same instruction again.
struct FaultSignal {
  int signal;
  int code;
};
constexpr FaultSignal kFaultSignals[] = {
    {SIGSEGV, 204}, {SIGBUS, 204},  {SIGFPE, 200}, {SIGABRT, 204},
    {SIGILL, 204},  {SIGTRAP, 204}, {SIGSYS, 204},
};

// Every signal whose default action ends the process, but the faults above, the ignored
// SIGPIPE and SIGXFSZ, and the real-time signals (a range, added where they are installed).
// Each ends the program on its normal way out, as SIGTERM does.
constexpr int kEndSignals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The threads that a run-time error stops: 0 marks a free slot.
std::atomic<pthread_t> threads[kThreadSlots];
std::atomic<LockFreeRestore> restores[kRestoreSlots];
// The thread that is ending the program on a run-time error (0: none), and the error's code.
std::atomic<pthread_t> endingThread{0};
std::atomic<int> endingCode{0};
std::atomic<int> threadsStopped{0};

// A fault inside the thread's stack reservation (or its guard just below) is the stack
// running over.
bool IsStackOverflow(const void* faultAddress) {
  const auto fault = reinterpret_cast<std::uintptr_t>(faultAddress);
  const std::uintptr_t guard = 1u << 20;
  return stackTop != 0 && fault < stackTop && fault + stackSize + guard > stackTop;
}

// The program's load address: code locations are reported as offsets from it.
std::uintptr_t LoadAddress() {
  static std::uintptr_t base = [] {
    std::uintptr_t found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
          *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
          return 1;  // the first object is the program itself
        },
        &found);
    return found;
  }();
  return base;
}

void RunLockFreeRestores() {
  for (auto& restore : restores) {
    if (LockFreeRestore r = restore.load()) r();
  }
}

// The last resort of a run-time error whose way out did not finish: async-signal-safe only.
[[noreturn]] void LeaveAtOnce() {
  RunLockFreeRestores();
  _exit(endingCode.load());
}

void OnWatchdog(int) { LeaveAtOnce(); }

// A thread stopped by a run-time error elsewhere waits here until the process exits.
void OnStop(int) {
  threadsStopped.fetch_add(1);
  for (;;) pause();
}

int StopSignal() { return SIGRTMIN; }

// Stops every other prepared thread where it is, so that nothing draws, sends or takes a lock
// meanwhile; waits a little for them to have stopped.
void StopOtherThreads(pthread_t self) {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  stop.sa_flags = SA_ONSTACK;
  sigfillset(&stop.sa_mask);
  sigdelset(&stop.sa_mask, SIGALRM);
  sigaction(StopSignal(), &stop, nullptr);
  int signalled = 0;
  for (auto& slot : threads) {
    const pthread_t thread = slot.load();
    if (thread != 0 && !pthread_equal(thread, self) && pthread_kill(thread, StopSignal()) == 0) {
      ++signalled;
    }
  }
  for (long waited = 0; threadsStopped.load() < signalled && waited < kStopWaitNs;
       waited += 1'000'000) {
    timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
}

void RunExitProcedures() {
  // Each is taken off the list before it runs, so that a halt inside one goes on with the
  // next instead of running it again.
  for (ExitProcedure& procedure : exitProcedures) {
    if (ExitProcedure run = std::exchange(procedure, nullptr)) run();
  }
}

void OnFault(int signal, siginfo_t* info, void* context) {
  int code = 204;
  for (const FaultSignal& fault : kFaultSignals) {
    if (fault.signal == signal) code = fault.code;
  }
  const void* address = info->si_addr;
#if defined(__x86_64__)
  address =
      reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
#endif
  if (signal == SIGSEGV && IsStackOverflow(info->si_addr)) code = 202;
  RunError(code, address);
}

void OnEndSignal(int) {
  // The signal may strike between a call and the test of its errno.
  const int savedErrno = errno;
  endRequested = true;
  if (endPipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(endPipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void OnNewFailure() {
  std::set_new_handler(nullptr);
  RunError(203, __builtin_return_address(0));
}

void SetAlternateStack(char* memory, std::size_t size) {
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  sigaltstack(&stack, nullptr);
}

}  // namespace

Termination& TheTermination() { return TheHostState().termination; }

void SetExitProcedures(std::initializer_list<ExitProcedure> procedures) {
  exitProcedures.fill(nullptr);
  std::size_t slot = 0;
  for (ExitProcedure procedure : procedures) {
    if (slot < exitProcedures.size()) exitProcedures[slot++] = procedure;
  }
}

int EndProgram(int code) {
  TheTermination().exitCode = code;
  TheTermination().errorAddress.reset();
  RunExitProcedures();
  return TheTermination().exitCode;
}

void Halt(int code) { std::_Exit(EndProgram(code)); }

void RunError(int code, const void* address) {
  const pthread_t self = pthread_self();
  pthread_t none = 0;
  if (!endingThread.compare_exchange_strong(none, self)) {
    // A fault while this thread drew the report ends the program with the first error's code;
    // any other thread waits for the one that is ending it.
    if (pthread_equal(none, self)) LeaveAtOnce();
    for (;;) pause();
  }
  endingCode = code;
  struct sigaction watchdog {};
  watchdog.sa_handler = OnWatchdog;
  sigemptyset(&watchdog.sa_mask);
  sigaction(SIGALRM, &watchdog, nullptr);
  alarm(kWatchdogSeconds);

  Termination& termination = TheTermination();
  termination.exitCode = code;
  termination.errorAddress = reinterpret_cast<std::uintptr_t>(address) - LoadAddress();
  StopOtherThreads(self);
  RunLockFreeRestores();
  RunExitProcedures();
  std::_Exit(termination.exitCode);
}

void FatalStop(int code) { RunError(code, __builtin_return_address(0)); }

void AddLockFreeRestore(LockFreeRestore restore) {
  for (auto& slot : restores) {
    LockFreeRestore free = nullptr;
    if (slot.load() == restore || slot.compare_exchange_strong(free, restore)) return;
  }
}

bool RunTimeErrorRaised() { return endingThread.load() != 0; }

FaultReadyThread::FaultReadyThread() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
      stackTop = reinterpret_cast<std::uintptr_t>(low) + size;
      stackSize = size;
    }
    pthread_attr_destroy(&attributes);
  }
  alternateStack_ = new char[kAlternateStackSize];
  SetAlternateStack(alternateStack_, kAlternateStackSize);
  for (int i = 0; i < kThreadSlots; ++i) {
    pthread_t free = 0;
    if (threads[i].compare_exchange_strong(free, pthread_self())) {
      slot_ = i;
      break;
    }
  }
}

FaultReadyThread::~FaultReadyThread() {
  if (slot_ >= 0) threads[slot_] = 0;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  delete[] alternateStack_;
  stackTop = stackSize = 0;
}

void InstallFaultHandlers() {
  char here = 0;
  stackTop = reinterpret_cast<std::uintptr_t>(&here);
  rlimit limit{};
  stackSize = (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                  ? static_cast<std::uintptr_t>(limit.rlim_cur)
                  : (8u << 20);
  static char alternateStack[kAlternateStackSize];
  SetAlternateStack(alternateStack, sizeof alternateStack);
  for (auto& slot : threads) {
    pthread_t free = 0;
    if (slot.load() == pthread_self() || slot.compare_exchange_strong(free, pthread_self())) break;
  }
  LoadAddress();  // found now, not first inside a signal handler

  // No reset and no deferral: a fault while the report is drawn (an abort in it included)
  // comes back here and ends the program at once with the first error's code.
  struct sigaction fault {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&fault.sa_mask);
  for (const FaultSignal& taken : kFaultSignals) sigaction(taken.signal, &fault, nullptr);

  if (endPipe[0] < 0 && pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) endPipe[0] = endPipe[1] = -1;
  // Installed before the terminal library starts, which then leaves SIGINT and SIGTERM to us
  // instead of ending the program behind the exit procedures' back.
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  for (int signal : kEndSignals) sigaction(signal, &end, nullptr);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &end, nullptr);
  // A write past the file-size limit, or into a pipe nobody reads, then fails with its error
  // (EFBIG, EPIPE), which the writer reports as on a full disk.
  for (int signal : {SIGPIPE, SIGXFSZ}) ::signal(signal, SIG_IGN);

  std::set_new_handler(OnNewFailure);
}

bool EndRequested() { return endRequested; }

void RequestEnd() { OnEndSignal(0); }

int EndRequestFd() { return endPipe[0]; }

}  // namespace host

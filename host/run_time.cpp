#include "host/run_time.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/host_state.h"

namespace host {
namespace {

ExitProcedure& exitProcedure = TheHostState().exitProcedure;
std::atomic<bool> endRequested{false};
int endPipe[2] = {-1, -1};
std::uintptr_t mainStackTop = 0;
std::uintptr_t mainStackLimit = 0;

// A fault inside the main thread's stack reservation (or its guard just below) is the stack
// running over.
bool IsStackOverflow(const void* faultAddress) {
  const auto fault = reinterpret_cast<std::uintptr_t>(faultAddress);
  const std::uintptr_t guard = 1u << 20;
  return mainStackTop != 0 && fault < mainStackTop && fault + mainStackLimit + guard > mainStackTop;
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

[[noreturn]] void RunExitProcedures() {
  while (exitProcedure != nullptr) {
    ExitProcedure next = exitProcedure;
    exitProcedure = nullptr;
    next();
  }
  std::_Exit(TheTermination().exitCode);
}

void OnFault(int signal, siginfo_t* info, void* context) {
  int code = 204;
  if (signal == SIGFPE) code = 200;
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
  endRequested = true;
  if (endPipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(endPipe[1], &byte, 1);
    (void)ignored;
  }
}

void OnNewFailure() {
  std::set_new_handler(nullptr);
  RunError(203, __builtin_return_address(0));
}

}  // namespace

Termination& TheTermination() { return TheHostState().termination; }

ExitProcedure SetExitProcedure(ExitProcedure procedure) {
  ExitProcedure previous = exitProcedure;
  exitProcedure = procedure;
  return previous;
}

void Halt(int code) {
  TheTermination().exitCode = code;
  TheTermination().hasErrorAddress = false;
  RunExitProcedures();
}

void RunError(int code, const void* address) {
  const auto offset = reinterpret_cast<std::uintptr_t>(address) - LoadAddress();
  Termination& termination = TheTermination();
  termination.exitCode = code;
  termination.hasErrorAddress = true;
  termination.errorSegment = static_cast<std::uint16_t>(offset >> 16);
  termination.errorOffset = static_cast<std::uint16_t>(offset & 0xFFFF);
  RunExitProcedures();
}

void FatalStop(int code) { RunError(code, __builtin_return_address(0)); }

void InstallFaultHandlers() {
  char here = 0;
  mainStackTop = reinterpret_cast<std::uintptr_t>(&here);
  rlimit limit{};
  mainStackLimit = (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                       ? static_cast<std::uintptr_t>(limit.rlim_cur)
                       : (8u << 20);
  static char alternateStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);

  struct sigaction fault {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&fault.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE}) sigaction(signal, &fault, nullptr);

  if (endPipe[0] < 0 && pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) endPipe[0] = endPipe[1] = -1;
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  for (int signal : {SIGHUP, SIGTERM}) sigaction(signal, &end, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::set_new_handler(OnNewFailure);
}

bool EndRequested() { return endRequested; }

void RequestEnd() { OnEndSignal(0); }

int EndRequestFd() { return endPipe[0]; }

}  // namespace host

// A test entry, never shipped: starts the program as usual, then breaks down the way
// KAVELLA_CRASH says, so that the end-to-end tests see each crash end in the fatal-error report:
//   abort            std::abort
//   assertion        a failed assert
//   exception        an exception that nobody catches (std::terminate, then abort)
//   illegal          an illegal instruction (SIGILL)
//   trap             a breakpoint trap (SIGTRAP)
//   bad-call         a forbidden system call (SIGSYS)
//   abort-in-report  FatalStop(230), then an abort while the exit procedures run, as a report
//                    that breaks down itself would
#undef NDEBUG
#include <signal.h>

#include <cassert>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "app/fatal_error_report.h"
#include "app/program.h"
#include "host/run_time.h"

namespace {

volatile bool broken = true;

void AbortInReport() { std::abort(); }

}  // namespace

int main(int argc, char** argv) {
  EnterProgram(argc, argv);
  const char* named = std::getenv("KAVELLA_CRASH");
  const std::string_view crash = named != nullptr ? named : "";
  if (!StartUp()) host::Halt(1);
  if (crash == "abort-in-report") host::SetExitProcedures({AbortInReport, FatalErrorReport});
  if (crash == "abort") std::abort();
  if (crash == "assertion") assert(!broken);
  if (crash == "exception") throw std::runtime_error("nobody catches this");
  if (crash == "illegal") {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("ud2");
#else
    raise(SIGILL);
#endif
  }
  if (crash == "trap") {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("int3");
#else
    raise(SIGTRAP);
#endif
  }
  // Only a seccomp filter makes the kernel send it; the signal is the same.
  if (crash == "bad-call") raise(SIGSYS);
  if (crash == "abort-in-report") host::FatalStop(230);
  host::Halt(2);  // no crash came
}

// What the Pascal-style run time gave the program: the exit code, the error address, the
// chain of exit procedures, and the way a run-time error or a halt ends the program.
#pragma once

#include <cstdint>

namespace host {

using ExitProcedure = void (*)();

// The termination state that the exit procedures read.
struct Termination {
  int exitCode = 0;
  bool hasErrorAddress = false;
  std::uint16_t errorSegment = 0;
  std::uint16_t errorOffset = 0;
};

Termination& TheTermination();

// The newest exit procedure; installing one gives back the one it replaces, which the new
// procedure keeps and puts back when it runs (the chain runs newest first).
ExitProcedure SetExitProcedure(ExitProcedure procedure);

// Ends the program normally with `code`: the exit procedures run, then the process exits.
[[noreturn]] void Halt(int code);

// Ends the program as a run-time error with `code` at the code location `address` (an
// address in the program's code).
[[noreturn]] void RunError(int code, const void* address);

// Stops the program as a run-time error whose address is the caller's code location.
[[noreturn]] __attribute__((noinline)) void FatalStop(int code);

// Turns the process's faults into run-time errors: SIGSEGV and SIGBUS 204, SIGFPE 200, a
// stack overflow 202, and memory exhaustion in operator new 203. SIGHUP and SIGTERM ask for
// the normal way out (EndRequested), as does the terminal going away.
void InstallFaultHandlers();

// True once SIGHUP or SIGTERM arrived; waits check it and the program then halts normally.
bool EndRequested();
void RequestEnd();
// A file descriptor that becomes readable when an end is requested, so that blocking waits
// wake up for it.
int EndRequestFd();

}  // namespace host

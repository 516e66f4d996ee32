// What the Pascal-style run time gave the program: the exit code, the error address, the
// list of exit procedures, and the ways the program ends: normally through main, at once on a
// refusal before it has taken anything, or as a run-time error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace host {

using ExitProcedure = void (*)();

// The termination state that the exit procedures read.
struct Termination {
  int exitCode = 0;
  // The failing code location as its offset from the program's load address; none on a
  // normal end.
  std::optional<std::uintptr_t> errorAddress;
};

Termination& TheTermination();

// The exit procedures, in the order they run on every way out; the program names them once at
// its start (a later call replaces the list). At most kExitProcedureSlots.
constexpr std::size_t kExitProcedureSlots = 4;
void SetExitProcedures(std::initializer_list<ExitProcedure> procedures);

// The program's normal end when it is ended from outside (SIGTERM, SIGHUP, the terminal gone):
// a wait that sees the request throws it on the main thread, and the program's start catches
// it, so that the destructors on the way out clean up before the exit procedures run. It is
// the one thing that unwinds; no failure is thrown.
struct EndOfProgram {};

// The program's normal end with `code`: the exit procedures run and the code comes back for
// main to return, so that the destructors of static objects and the C library's flush at exit
// run as after any other program.
[[nodiscard]] int EndProgram(int code);

// Ends the process at once with `code` after the exit procedures, without coming back: for a
// refusal before the program has taken anything.
[[noreturn]] void Halt(int code);

// Ends the program as a run-time error with `code` at the code location `address` (an
// address in the program's code). The error may have struck anywhere, with any lock held, so
// the way out takes none: the program's other threads are stopped where they are, the lock-free
// restores run, then the exit procedures (which leave out what locks or waits, see
// RunTimeErrorRaised), and the process exits with `code`. Should the way out itself hang, the
// restores run again and the process exits with `code` after a second at most.
[[noreturn]] void RunError(int code, const void* address);

// Stops the program as a run-time error whose address is the caller's code location.
[[noreturn]] __attribute__((noinline)) void FatalStop(int code);

// Turns the process's faults into run-time errors: SIGSEGV and SIGBUS 204, SIGFPE 200, a
// stack overflow 202, memory exhaustion in operator new 203, and SIGABRT (abort, a failed
// assertion, an uncaught exception), SIGILL, SIGTRAP and SIGSYS 204. SIGHUP, SIGTERM and every
// other signal whose default would end the program (SIGINT, SIGQUIT, SIGUSR1, the real-time
// signals, ...) ask for the normal way out (EndRequested), as does the terminal going away.
// SIGPIPE and SIGXFSZ are ignored, so that the write fails and reports its error.
void InstallFaultHandlers();

// A restore that a run-time error runs before the exit procedures: it may take no lock and wait
// for nothing (tcsetattr of saved settings, writes of prepared bytes), and may run twice. At
// most eight are kept; adding one twice keeps it once.
using LockFreeRestore = void (*)();
void AddLockFreeRestore(LockFreeRestore restore);
// True once a run-time error has begun ending the program: the exit procedures then leave out
// what locks or waits (closing ports, ncurses) and only draw the report.
bool RunTimeErrorRaised();

// The run time's hold on a thread that can fault, besides the main one (which
// InstallFaultHandlers prepares): while it lives the thread has an alternate signal stack of its
// own, so that its stack running over is caught as error 202, and a run-time error on another
// thread stops it before the report is drawn. Made and destroyed on the thread itself.
class FaultReadyThread {
 public:
  FaultReadyThread();
  ~FaultReadyThread();
  FaultReadyThread(const FaultReadyThread&) = delete;
  FaultReadyThread& operator=(const FaultReadyThread&) = delete;

 private:
  char* alternateStack_ = nullptr;
  int slot_ = -1;
};

// True once an ending signal arrived; the key waits check it and throw EndOfProgram.
bool EndRequested();
void RequestEnd();
// A file descriptor that becomes readable when an end is requested, so that blocking waits
// wake up for it.
int EndRequestFd();

}  // namespace host

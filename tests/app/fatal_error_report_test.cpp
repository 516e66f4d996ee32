/*
 * Checks what a run-time error says and which exit code the process ends with. The death tests run
 * their statement in a child process, so exit procedures and fault handlers set there never reach
 * the test process; EndProgram returns, so its test runs in the test process itself. Real faults
 * (a division by zero, a null read, a full stack) must come out as codes 200, 204 and 202.
 */
#include "app/fatal_error_report.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/run_time.h"

namespace {

TEST(FatalErrorMessage, NamesEveryCodeOfTheTable) {
  // The last two rows have no message of their own: 201 lies between named codes and 239 just past
  // the highest one here, and both give the generic text with the number in it.
  const struct {
    int code;
    const char* message;
  } rows[] = {
      {4, "Too many open files"},
      {200, "Division by zero"},
      {202, "Internal stack overflow"},
      {204, "Invalid pointer operation"},
      {230, "Window system - stack memory allocation error"},
      {231, "Menu system - stack memory allocation error"},
      {238, "Control cluster system - stack memory allocation error"},
      {201, "Undefined error code - [ 201 ]"},
      {239, "Undefined error code - [ 239 ]"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FatalErrorMessage(row.code), row.message) << row.code;
  }
}

TEST(FatalErrorAddressLine, WritesTheHighAndLowHalvesInHex) {
  EXPECT_EQ(FatalErrorAddressLine(0x001203A4),
            "Internal process exception at address [ 0012 : 03A4 ]");
}

TEST(FatalStopDeathTest, EndsWithItsCodeAsTheExitCode) {
  EXPECT_EXIT(
      {
        host::SetExitProcedures({FatalErrorReport});
        host::FatalStop(230);
      },
      ::testing::ExitedWithCode(230), "");
}

TEST(FatalStopDeathTest, ANormalHaltKeepsItsCode) {
  EXPECT_EXIT(
      {
        host::SetExitProcedures({FatalErrorReport});
        host::Halt(0);
      },
      ::testing::ExitedWithCode(0), "");
}

int exitProceduresRun = 0;

// The normal end comes back to its caller: the exit procedures have run once, no error
// address is left for the report, and the code is the caller's.
TEST(EndProgram, RunsTheExitProceduresOnceAndGivesTheCodeBack) {
  host::SetExitProcedures({FatalErrorReport, [] { ++exitProceduresRun; }});
  EXPECT_EQ(host::EndProgram(1), 1);
  EXPECT_EQ(exitProceduresRun, 1);
  EXPECT_FALSE(host::TheTermination().errorAddress);
  // No procedures are set again before this second end, so the count stays at 1 while the new
  // code, 0, still comes back.
  EXPECT_EQ(host::EndProgram(0), 0);
  EXPECT_EQ(exitProceduresRun, 1);
}

}  // namespace

// The sanitizers keep the fault signals for their own reports.
#if defined(__SANITIZE_ADDRESS__)
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 0
#endif
#endif
#ifndef KAVELLA_FAULTS_REACH_THE_PROGRAM
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 1
#endif

// Volatile makes the program read these at run time; otherwise the compiler could work out the
// division or drop the null read, and no fault would be raised.
volatile int zero = 0;
volatile int hundred = 100;
volatile int* volatile nowhere = nullptr;

// Deeper without end while the stack lasts; the test stops it long before the limit would.
int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  // Reading frame[0] after the inner call returns keeps this frame in use, so the recursion cannot
  // be turned into a loop that needs no stack.
  return depth < (1 << 30) ? Recurse(depth + 1) + frame[0] : 0;
}

TEST(FaultDeathTest, FaultsEndWithTheirRunTimeCodes) {
  if (!KAVELLA_FAULTS_REACH_THE_PROGRAM) GTEST_SKIP() << "the sanitizers take the fault signals";
  const auto start = [] {
    host::InstallFaultHandlers();
    host::SetExitProcedures({FatalErrorReport});
  };
  EXPECT_EXIT((start(), std::printf("%d", hundred / zero)), ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT((start(), std::printf("%d", *nowhere)), ::testing::ExitedWithCode(204), "");
  EXPECT_EXIT((start(), std::printf("%d", Recurse(0))), ::testing::ExitedWithCode(202), "");
}

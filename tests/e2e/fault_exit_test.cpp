// A fault inside the serial driver while an upload runs over a real pseudo-terminal, amid its
// rings and with its stack running over: the program must end at once with the
// fatal-error report and the fault's code, with the terminal's modes as they were before it
// started. The test entry kavella-fault-entry puts the faults in (see tests/e2e/fault_entry.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/terminal_modes.h"
#include "tests/support/vterm_harness.h"

// The sanitizers keep the fault signals for their own reports.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
// The feature checks sit in an inner #if because a preprocessor without __has_feature could not
// parse them in the #elif itself.
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 0
#endif
#endif
#ifndef KAVELLA_FAULTS_REACH_THE_PROGRAM
// Always 0 or 1, so the test can use it in a plain if and its body still compiles in sanitizer
// builds.
#define KAVELLA_FAULTS_REACH_THE_PROGRAM 1
#endif

namespace e2e {
namespace {

using Steady = std::chrono::steady_clock;

struct FaultCase {
  const char* site;  // as KAVELLA_FAULT_SITE names it
  int code;
  const char* message;
};

// GoogleTest finds this by its name and prints the site instead of the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.site; }

// A missing or empty file leaves -1 and text that is no number gives 0, so the caller's check for
// more than 0 catches them all.
long long NanosecondsIn(const std::string& name) {
  std::ifstream file(name);
  long long value = -1;
  file >> value;
  return value;
}

class FaultExitTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultExitTest, EndsAtOnceWithTheReportAndTheTerminalGivenBack) {
  if (!KAVELLA_FAULTS_REACH_THE_PROGRAM) GTEST_SKIP() << "the sanitizers take the fault signals";
  const FaultCase& c = GetParam();
  // Taken before the program starts, as the yardstick for the modes read after it has ended.
  const TerminalModes before = ModesOfAFreshTerminal();
  EXPECT_NE(before, TerminalModes{}) << "the modes of a fresh terminal could not be read";

  RegisterSimulator simulator;
  // The fault is armed at the third record, so with 50 the register still has blocks to send when
  // it comes.
  ASSERT_TRUE(simulator.Start("--job 996 --records 50 --answer-timeout 30 --reply-timeout 30"));
  ProgramCopy program(KAVELLA_BUILD_DIR "/kavella-fault-entry");
  ASSERT_TRUE(program.Ready());
  const std::string clock = program.Directory() + "fault-clock";
  LaunchOptions options = ProgramIn(program);
  options.environment["KAVELLA_FAULT_SITE"] = c.site;
  options.environment["KAVELLA_FAULT_CLOCK"] = clock;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  // Looked up while the process lives; the name is needed again once it has ended.
  const std::string device = TerminalOf(terminal.Pid());
  ASSERT_NE(device, "");
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();

  const ExitStatus status = terminal.WaitForExit();
  // Read straight after the wait, so that the checks below don't count as time to exit.
  const auto ended = Steady::now();
  EXPECT_TRUE(status.ExitedWith(c.code)) << status << "\n" << terminal.ScreenDump();
  const long long faultAt = NanosecondsIn(clock);
  ASSERT_GT(faultAt, 0) << "the fault did not come";
  // The entry's CLOCK_MONOTONIC and this steady clock share one time base on Linux, so times from
  // two processes can be subtracted: a fault at 5,000,000,000 ns and an end at 5,040,000,000 give
  // 40 ms.
  const auto took = std::chrono::nanoseconds(ended.time_since_epoch().count() - faultAt);
  EXPECT_LT(took, std::chrono::seconds(1));
  std::cout << "[ measured ] " << c.site << ": fault to exit "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

  EXPECT_FALSE(terminal.OnAlternateScreen());
  const auto address = terminal.Find("Internal process exception at address [ ");
  ASSERT_TRUE(address) << terminal.ScreenDump();
  EXPECT_EQ(address->second, 10) << terminal.ScreenDump();
  // The message stands two rows below the address line; "Invalid pointer operation" has 25
  // characters, so columns 10 to 34 are compared.
  EXPECT_EQ(terminal.Text(10, address->first + 2, static_cast<int>(std::string(c.message).size())),
            c.message)
      << terminal.ScreenDump();
  TerminalModes after;
  ASSERT_TRUE(ReadTerminalModes(device, after));
  EXPECT_EQ(after, before);
}

// GoogleTest allows no hyphen in a test name: "pump-stack" becomes "pumpstack".
std::string SiteName(const ::testing::TestParamInfo<FaultCase>& param) {
  std::string name = param.param.site;
  std::erase(name, '-');
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, FaultExitTest,
    ::testing::Values(FaultCase{"get-byte", 204, "Invalid pointer operation"},
                      FaultCase{"await-bytes", 204, "Invalid pointer operation"},
                      FaultCase{"await-stack", 202, "Internal stack overflow"}),
    SiteName);

}  // namespace
}  // namespace e2e

// Every way the program can break down on a real terminal ends as a run-time error: an abort (a
// failed assertion, an exception nobody caught), an illegal instruction, a trap, a forbidden
// system call. The terminal comes back with its modes as they were, the fatal-error report
// stands on the normal screen, and the exit code is the error's. The test entry
// kavella-crash-entry brings each about (see tests/e2e/crash_entry.cpp).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/terminal_modes.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

struct CrashRow {
  const char* crash;  // as KAVELLA_CRASH names it
  int code;
  const char* message;  // the report's message; none when the report itself broke down
};

void PrintTo(const CrashRow& row, std::ostream* out) { *out << row.crash; }

class CrashReportTest : public ::testing::TestWithParam<CrashRow> {};

TEST_P(CrashReportTest, GivesTheTerminalBackAndReports) {
  const CrashRow& row = GetParam();
  const TerminalModes before = ModesOfAFreshTerminal();
  ASSERT_NE(before, TerminalModes{}) << "the modes of a fresh terminal could not be read";
  ProgramCopy program(KAVELLA_BUILD_DIR "/kavella-crash-entry");
  ASSERT_TRUE(program.Ready());
  LaunchOptions options = ProgramIn(program);
  options.environment["KAVELLA_CRASH"] = row.crash;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  const std::string device = TerminalOf(terminal.Pid());
  ASSERT_NE(device, "");
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();

  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(row.code)) << status << "\n" << terminal.ScreenDump();
  EXPECT_FALSE(terminal.OnAlternateScreen());
  TerminalModes after;
  ASSERT_TRUE(ReadTerminalModes(device, after));
  EXPECT_EQ(after, before);
  if (row.message == nullptr) return;
  const auto address = terminal.Find("Internal process exception at address [ ");
  ASSERT_TRUE(address) << terminal.ScreenDump();
  EXPECT_EQ(address->second, 10) << terminal.ScreenDump();
  const std::string message = row.message;
  EXPECT_EQ(terminal.Text(10, address->first + 2, static_cast<int>(message.size())), message)
      << terminal.ScreenDump();
}

constexpr const char* kInvalidPointer = "Invalid pointer operation";

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashReportTest,
    ::testing::Values(
        CrashRow{"abort", 204, kInvalidPointer}, CrashRow{"assertion", 204, kInvalidPointer},
        CrashRow{"exception", 204, kInvalidPointer}, CrashRow{"illegal", 204, kInvalidPointer},
        CrashRow{"trap", 204, kInvalidPointer}, CrashRow{"bad-call", 204, kInvalidPointer},
        // The abort comes back to the handler, which leaves at once with the first
        // error's code rather than beginning a second report.
        CrashRow{"abort-in-report", 230, nullptr}),
    [](const ::testing::TestParamInfo<CrashRow>& param) {
      std::string name = param.param.crash;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace e2e

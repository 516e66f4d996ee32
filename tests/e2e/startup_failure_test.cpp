// Start-up without a usable terminal, run from a shell on a real one: the program names the
// cause in one line on standard error and exits with 1, and the terminal is left exactly as it
// was: no byte written to it, its modes unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

enum class Wiring { Terminal, InputFromDevNull, OutputToAPipe };

struct FailureCase {
  const char* name;
  Wiring wiring = Wiring::Terminal;
  std::optional<std::string> term = "xterm-256color";  // nullopt: TERM not set
  const char* line;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

std::string ReadWhole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shell line that runs the program ($1) wired as the case says, with its standard error,
// its exit code and what came through the pipe kept in the directory $2.
std::string ProgramLine(Wiring wiring) {
  const std::string run = R"("$1" 2>"$2/err"; echo $? >"$2/code")";
  switch (wiring) {
    case Wiring::Terminal:
      return run;
    case Wiring::InputFromDevNull:
      return R"("$1" </dev/null 2>"$2/err"; echo $? >"$2/code")";
    case Wiring::OutputToAPipe:
      return "{ " + run + R"(; } | cat >"$2/piped")";
  }
  return run;
}

class StartUpFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StartUpFailure, NamesTheCauseAndLeavesTheTerminalAlone) {
  const FailureCase& failure = GetParam();
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  const std::string directory = program.Directory();
  LaunchOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c",
                       R"(stty -g >"$2/before"; )" + ProgramLine(failure.wiring) +
                           R"(; stty -g >"$2/after"; echo finished)",
                       "sh", program.Path(), directory.substr(0, directory.size() - 1)};
  if (failure.term) {
    options.term = *failure.term;
  } else {
    options.environment["TERM"] = std::nullopt;
  }
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  const ExitStatus status = terminal.WaitForExit();
  ASSERT_TRUE(status.ExitedWith(0)) << status << "\n" << terminal.ScreenDump();

  EXPECT_EQ(ReadWhole(directory + "err"), failure.line);
  EXPECT_EQ(ReadWhole(directory + "code"), "1\n");
  EXPECT_EQ(ReadWhole(directory + "piped"), "");
  const std::string before = ReadWhole(directory + "before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(ReadWhole(directory + "after"), before);
  // The shell's line is all the terminal ever got.
  const std::string shown = terminal.ScreenDump();
  EXPECT_TRUE(shown == "finished\n" + std::string(24, '\n')) << shown;
  EXPECT_FALSE(terminal.OnAlternateScreen());
  EXPECT_EQ(terminal.Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartUpFailure,
    testing::Values(
        FailureCase{.name = "InputFromDevNull",
                    .wiring = Wiring::InputFromDevNull,
                    .line = "kavella: standard input is not a terminal\n"},
        FailureCase{.name = "OutputToAPipe",
                    .wiring = Wiring::OutputToAPipe,
                    .line = "kavella: standard output is not a terminal\n"},
        FailureCase{.name = "UnknownTerminalType",
                    .term = "nosuchterm",
                    .line = "kavella: unknown terminal type \"nosuchterm\"\n"},
        // Known to the database, but a generic type that full-screen programs cannot drive.
        FailureCase{.name = "GenericTerminalType",
                    .term = "unknown",
                    .line = "kavella: unknown terminal type \"unknown\"\n"},
        FailureCase{.name = "NoCursorAddressing",
                    .term = "dumb",
                    .line = "kavella: the terminal \"dumb\" cannot place the cursor\n"},
        FailureCase{
            .name = "TermNotSet", .term = std::nullopt, .line = "kavella: TERM is not set\n"}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e

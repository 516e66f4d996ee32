// The harness itself, against small shell stand-ins: what it reads back must be what a
// terminal shows, and its terminal must behave like a real one (job control, resizing), or
// the program's tests could pass for the wrong reason.
#include "tests/support/vterm_harness.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace e2e {
namespace {

LaunchOptions Shell(const std::string& script) {
  LaunchOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", script};
  return options;
}

TEST(VtermHarness, MapsTerminalColoursBackToPcAttributes) {
  struct Case {
    const char* sgr;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"0", 0x07}, {"31;44", 0x14}, {"1;33", 0x0E},    {"91", 0x0C},    {"38;5;12;48;5;6", 0x39},
      {"1", 0x0F}, {"7", 0x70},     {"5;37;41", 0xC7}, {"97;43", 0x6F},
  };
  std::string script = "printf '";
  for (const Case& c : cases) script += std::string("\\033[0;") + c.sgr + "mX";
  script += "\\033[0m|'; read line";
  VtermHarness terminal(Shell(script));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("|")) << terminal.ScreenDump();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    EXPECT_EQ(terminal.CellAt(i + 1, 1).PcAttribute(), cases[i].attribute)
        << "SGR " << cases[i].sgr;
  }
}

TEST(VtermHarness, ReportsHowTheProgramEnded) {
  struct Case {
    const char* script;
    bool exited;
    int codeOrSignal;
  };
  const Case cases[] = {
      {"printf done; exit 3", true, 3},
      {"printf done; exit 0", true, 0},
      {"printf done; kill -TERM $$", false, SIGTERM},
  };
  for (const Case& c : cases) {
    VtermHarness terminal(Shell(c.script));
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    const ExitStatus status = terminal.WaitForExit();
    EXPECT_EQ(status.exited, c.exited) << c.script << ": " << status;
    EXPECT_EQ(c.exited ? status.code : status.signal, c.codeOrSignal) << c.script;
    // The output written just before the end is not lost, and a wait after the end
    // returns at once instead of running into its limit.
    EXPECT_TRUE(terminal.ScreenContains("done")) << c.script;
    EXPECT_FALSE(terminal.WaitForText("never shown", std::chrono::minutes(10)));
  }
}

// A program that leaves the terminal in its normal (cooked) mode is stopped by Ctrl-Z and
// ended by Ctrl-C: the harness's terminal has job control, so the program's own tests of
// these keys can fail.
TEST(VtermHarness, TerminalDeliversJobControlSignals) {
  VtermHarness terminal(Shell("printf ready; exec cat"));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("ready"));
  terminal.Type("hello\r");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.RowText(2).starts_with("hello"); }))
      << terminal.ScreenDump();
  EXPECT_GE(terminal.CpuTicks(), 0);
  terminal.Type(key::kCtrlZ);
  EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.Stopped(); }));
  EXPECT_TRUE(terminal.WaitForExit().stopped);
  kill(terminal.Pid(), SIGCONT);
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.Stopped(); }));
  terminal.Type(key::kCtrlC);
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_EQ(status.signal, SIGINT) << status;
  EXPECT_EQ(terminal.CpuTicks(), -1);
}

TEST(VtermHarness, ResizeReachesTheProgram) {
  VtermHarness terminal(
      Shell("trap 'stty size; exit 0' WINCH; printf ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("ready"));
  terminal.Resize(100, 30);
  EXPECT_TRUE(terminal.WaitForText("30 100")) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  EXPECT_EQ(terminal.Columns(), 100);
  EXPECT_EQ(terminal.RowText(30).size(), 100u);
}

TEST(VtermHarness, FollowsTheAlternateScreenAndTheCursor) {
  VtermHarness terminal(
      Shell("printf 'before'; read a; printf '\\033[?1049h\\033[?25l\\033[3;5Hfull █'; read b;"
            " printf '\\033[?1049l\\033[?25h'; read c"));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("before"));
  EXPECT_FALSE(terminal.OnAlternateScreen());
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("full █"));
  EXPECT_TRUE(terminal.OnAlternateScreen());
  EXPECT_FALSE(terminal.CursorVisible());
  EXPECT_FALSE(terminal.ScreenContains("before"));
  EXPECT_EQ(terminal.Find("full █"), std::make_pair(3, 5));
  EXPECT_EQ(terminal.Text(10, 3, 1), "█");
  EXPECT_EQ(terminal.CellAt(10, 3).character, U'█');
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForText("before"));
  EXPECT_FALSE(terminal.OnAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
}

}  // namespace
}  // namespace e2e

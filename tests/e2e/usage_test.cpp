// The questions a command line may ask without the screen being taken: --help, -h and
// --version answer on standard output, with standard input and output not a terminal at
// all; a first word that is no command is refused; the full screen's arguments leave the
// program to run as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/finished_command.h"
#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

// Plain text: lines of printable ASCII, no escape sequence or other control character.
bool PlainText(const std::string& text) {
  for (unsigned char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

bool FitsEightyColumns(const std::string& text) {
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end - start > 80) return false;
  }
  return true;
}

struct UsageCase {
  std::vector<std::string> arguments;
  std::string begins;  // what standard output starts with
  bool whole;          // standard output is exactly `begins`
};

TEST(UsageOptions, AnswerOnStandardOutputAndExitZero) {
  const UsageCase cases[] = {
      {.arguments = {"--help"},
       .begins = "Usage: kavella [/S] [/B] [/C] [--port DEVICE] [--trace FILE]\n",
       .whole = false},
      {.arguments = {"-h"},
       .begins = "Usage: kavella [/S] [/B] [/C] [--port DEVICE] [--trace FILE]\n",
       .whole = false},
      {.arguments = {"/s", "--help"}, .begins = "Usage: kavella", .whole = false},
      {.arguments = {"--version"}, .begins = "Kavella 1.10\n", .whole = true},
      {.arguments = {"/B", "--version", "--help"}, .begins = "Kavella 1.10\n", .whole = true},
      {.arguments = {"upload", "--help"}, .begins = "Usage: kavella", .whole = false},
      {.arguments = {"diff", "A.DMP", "-h"}, .begins = "Usage: kavella", .whole = false},
      {.arguments = {"info", "--version"}, .begins = "Kavella 1.10\n", .whole = true},
  };
  for (const UsageCase& row : cases) {
    std::string name;
    for (const std::string& argument : row.arguments) name += " " + argument;
    SCOPED_TRACE("kavella" + name);
    const FinishedCommand finished = RunToEnd(row.arguments);
    EXPECT_EQ(finished.status, 0) << finished.error;
    EXPECT_EQ(finished.error, "");
    EXPECT_TRUE(finished.out.starts_with(row.begins)) << finished.out;
    if (row.whole) {
      EXPECT_EQ(finished.out, row.begins);
    }
    EXPECT_TRUE(PlainText(finished.out)) << finished.out;
    EXPECT_TRUE(FitsEightyColumns(finished.out)) << finished.out;
  }
}

// The usage names what a user needs to find: the options, the port variables, where the
// configuration is read and the manual page.
TEST(UsageOptions, HelpNamesOptionsPortsConfigurationAndManual) {
  const FinishedCommand finished = RunToEnd({"--help"});
  for (const char* needed :
       {"/S", "/B", "/C", "--version", "/dev/ttyS0", "KAVELLA_COM1", "KAVELLA_COM4", "dialout",
        "--port DEVICE", "--port=DEVICE", "--port COM2", "/dev/serial/by-id", "KAVELLA.CFG",
        "XDG_CONFIG_HOME", "~/.config/kavella/", "man kavella", "--trace", "KAVELLA_TRACE"}) {
    EXPECT_NE(finished.out.find(needed), std::string::npos) << needed << " missing:\n"
                                                            << finished.out;
  }
}

// A --port that cannot be used is named in one line on standard error before the terminal is
// looked at (standard input is not one here), and the program ends with 1.
TEST(UsageOptions, APortWithoutItsDeviceIsRefusedBeforeTheScreen) {
  struct Refusal {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Refusal cases[] = {
      {.arguments = {"/S", "--port"},
       .error = "kavella: --port needs a device, as in --port /dev/ttyUSB0\n"},
      {.arguments = {"--port=", "/B"},
       .error = "kavella: --port needs a device, as in --port /dev/ttyUSB0\n"},
      {.arguments = {"--port", "/dev/ttyUSB0", "--port=/dev/ttyUSB1"},
       .error = "kavella: --port is given more than once\n"},
      {.arguments = {"--port", "com7"},
       .error = "kavella: --port com7: the ports are COM1 to COM4\n"},
  };
  for (const Refusal& row : cases) {
    SCOPED_TRACE(row.error);
    const FinishedCommand finished = RunToEnd(row.arguments);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error, row.error);
    EXPECT_EQ(finished.out, "");
  }
  // The questions are still answered.
  const FinishedCommand help = RunToEnd({"--port", "--help"});
  EXPECT_TRUE(help.out.starts_with("Usage: kavella")) << help.out << help.error;
}

// On a real terminal the answer is written as plain lines into the user's scrollback: the
// line before stays, the screen is never switched.
TEST(UsageOptions, LeaveTheTerminalAsItWas) {
  LaunchOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "echo 'before kavella'; \"$1\" --version; echo \"after $?\"; read x",
                       "sh", KAVELLA_BUILD_DIR "/kavella"};
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText("after 0")) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.ScreenContains("before kavella")) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.ScreenContains("Kavella 1.10")) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kBannerTitle)) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.OnAlternateScreen());
  terminal.Type("\r");
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
}

// A first word that is no command is refused before anything else is looked at, with the
// nearest command when one is near (up to two letters put in, left out, changed or swapped);
// the full screen's own arguments still start it (here without a terminal, so it says so).
TEST(UsageOptions, AFirstWordThatIsNoCommandIsRefused) {
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  const std::string fullScreen = "kavella: standard input is not a terminal\n";
  const Row rows[] = {
      {{"uplaod", "x.DMP"}, 2, "kavella: 'uplaod' is not a command; did you mean 'upload'?\n"},
      {{"UPLOAD", "x.DMP"}, 2, "kavella: 'UPLOAD' is not a command; did you mean 'upload'?\n"},
      {{"dwnload"}, 2, "kavella: 'dwnload' is not a command; did you mean 'download'?\n"},
      {{"downlaods"}, 2, "kavella: 'downlaods' is not a command; did you mean 'download'?\n"},
      {{"inof", "A.DMP"}, 2, "kavella: 'inof' is not a command; did you mean 'info'?\n"},
      {{"dif", "A", "B"}, 2, "kavella: 'dif' is not a command; did you mean 'diff'?\n"},
      {{"in"}, 2, "kavella: 'in' is not a command; did you mean 'info'?\n"},
      {{"help"}, 2, "kavella: 'help' is not a command\n"},
      {{"x.DMP"}, 2, "kavella: 'x.DMP' is not a command\n"},
      {{"upgrade"}, 2, "kavella: 'upgrade' is not a command\n"},
      {{"S", "/S"}, 2, "kavella: 'S' is not a command\n"},
      // The full screen's arguments, also with a command's name as an option's value.
      {{}, 1, fullScreen},
      {{"/S"}, 1, fullScreen},
      {{"/b", "/c"}, 1, fullScreen},
      {{"/s/B"}, 1, fullScreen},
      {{"x/C"}, 1, fullScreen},
      {{"/S", "uplaod"}, 1, fullScreen},
      {{"--port", "upload"}, 1, fullScreen},
      {{"--port=COM2", "/B"}, 1, fullScreen},
      {{"--helpme"}, 1, fullScreen},
      {{""}, 1, fullScreen},
  };
  for (const Row& row : rows) {
    std::string name;
    for (const std::string& argument : row.arguments) name += " '" + argument + "'";
    SCOPED_TRACE("kavella" + name);
    const FinishedCommand finished = RunToEnd(row.arguments);
    EXPECT_EQ(finished.status, row.status);
    EXPECT_EQ(finished.error, row.error);
    EXPECT_EQ(finished.out, "");
  }
}

// Arguments that only look like the questions are not answered: the program starts as usual.
TEST(UsageOptions, OtherArgumentsStartTheProgram) {
  for (const char* argument : {"--helpme", "-H"}) {
    SCOPED_TRACE(argument);
    ProgramCopy program;
    ASSERT_TRUE(program.Ready());
    LaunchOptions options = ProgramIn(program);
    options.arguments = {argument};
    VtermHarness terminal(options);
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
    ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  }
}

}  // namespace
}  // namespace e2e

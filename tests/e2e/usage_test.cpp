// The questions a command line may ask without the screen being taken: --help, -h and
// --version answer on standard output, with standard input and output not a terminal at
// all; any other argument leaves the program to run as usual.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

struct Finished {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string error;
};

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return text;
}

// Runs the built program with standard input from /dev/null and both outputs into pipes:
// a program that tried to take the terminal would refuse it and exit with 1.
Finished RunWithoutTerminal(const std::vector<std::string>& arguments) {
  Finished finished;
  int out[2];
  int error[2];
  if (pipe(out) != 0) return finished;
  if (pipe(error) != 0) {
    close(out[0]);
    close(out[1]);
    return finished;
  }
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(error[1], STDERR_FILENO);
    for (int descriptor : {nothing, out[0], out[1], error[0], error[1]}) close(descriptor);
    std::vector<std::string> words = {KAVELLA_BUILD_DIR "/kavella"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(error[1]);
  finished.out = ReadAll(out[0]);
  finished.error = ReadAll(error[0]);
  if (child > 0) waitpid(child, &finished.status, 0);
  return finished;
}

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
  };
  for (const UsageCase& row : cases) {
    std::string name;
    for (const std::string& argument : row.arguments) name += " " + argument;
    SCOPED_TRACE("kavella" + name);
    const Finished finished = RunWithoutTerminal(row.arguments);
    ASSERT_TRUE(WIFEXITED(finished.status)) << finished.status;
    EXPECT_EQ(WEXITSTATUS(finished.status), 0) << finished.error;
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
  const Finished finished = RunWithoutTerminal({"--help"});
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
    const Finished finished = RunWithoutTerminal(row.arguments);
    ASSERT_TRUE(WIFEXITED(finished.status)) << finished.status;
    EXPECT_EQ(WEXITSTATUS(finished.status), 1);
    EXPECT_EQ(finished.error, row.error);
    EXPECT_EQ(finished.out, "");
  }
  // The questions are still answered.
  const Finished help = RunWithoutTerminal({"--port", "--help"});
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

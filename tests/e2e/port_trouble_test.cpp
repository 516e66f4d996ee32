// Serial-device trouble in the real program on a real terminal: after the port's own message a
// second box names the device and the cause, for a device that is missing (then a third names
// the serial devices there are) and for one that hangs up during an upload; each box waits for
// its key, and the program goes on after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kPrompt = "Press any key to continue";
constexpr std::string_view kQuestionPrompt = "Press <Y> for Yes or <N> for No";
constexpr std::string_view kBeginUpload = "F10 Begin upload";

// The program in a directory of its own, which is also where its dump files go.
LaunchOptions ProgramWithDumpsBeside(const ProgramCopy& program) {
  LaunchOptions options = ProgramIn(program);
  options.workingDirectory = program.Directory();
  return options;
}

// From the main menu into the Upload dialog, and F10 there: the upload screen's turn.
bool StartUpload(VtermHarness& terminal) {
  if (!PassBanner(terminal) || !terminal.WaitForText(kMainMenuHint)) return false;
  terminal.Type(key::kEnter);
  if (!terminal.WaitForText(kDialogKeys)) return false;
  terminal.Type(key::kF10);
  return true;
}

// True while a box with text on its text row and the prompt below it is up.
bool BoxShown(const VtermHarness& terminal, std::string_view text, std::string_view prompt) {
  const auto at = terminal.Find(text);
  const auto promptAt = terminal.Find(prompt);
  return at && at->first == 11 && promptAt && promptAt->first == 14;
}

// Waits for the box, answers it with key and waits for what follows it (the box takes every
// key typed before it has gone, so the next key waits for that).
::testing::AssertionResult AnswerBox(VtermHarness& terminal, std::string_view text,
                                     std::string_view prompt, std::string_view key,
                                     const std::function<bool()>& follows) {
  if (!terminal.WaitUntil([&] { return BoxShown(terminal, text, prompt); })) {
    return ::testing::AssertionFailure() << "no box \"" << text << "\"\n" << terminal.ScreenDump();
  }
  terminal.Type(key);
  if (!terminal.WaitUntil(follows)) {
    return ::testing::AssertionFailure() << "after \"" << text << "\" nothing followed\n"
                                         << terminal.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

TEST(PortTroubleTest, AMissingDeviceGetsThePortsMessageItsCauseAndTheDevicesThere) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> com1;
    const char* cause;
  };
  const Case cases[] = {
      {.what = "named by the variable",
       .arguments = {},
       .com1 = "/nonexistent/ttyUSB9",
       .cause = "/nonexistent/ttyUSB9 does not exist; check KAVELLA_COM1"},
      {.what = "named by --port, before the variable",
       .arguments = {"--port", "/nonexistent/ttyUSB9"},
       .com1 = "/dev/ttyS0",
       .cause = "/nonexistent/ttyUSB9 does not exist; check --port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCopy program;
    ASSERT_TRUE(program.Ready());
    LaunchOptions options = ProgramWithDumpsBeside(program);
    options.arguments = c.arguments;
    options.environment["KAVELLA_COM1"] = c.com1;
    VtermHarness terminal(options);
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(StartUpload(terminal)) << terminal.ScreenDump();

    const auto causeShown = [&] { return BoxShown(terminal, c.cause, kPrompt); };
    const auto dialogBack = [&] { return UploadDialogBack(terminal); };
    EXPECT_TRUE(AnswerBox(terminal, "Error in Setup, port COM1 has not been detected", kPrompt, " ",
                          causeShown));
    EXPECT_TRUE(AnswerBox(terminal, c.cause, kPrompt, " ", [&] {
      return terminal.ScreenContains("Serial devices in /dev: ") ||
             terminal.ScreenContains("In /dev/serial/by-id: ") ||
             terminal.ScreenContains("No serial devices found: plug in the adapter");
    }));
    const std::string_view list = DeviceListShown(terminal);
    ASSERT_FALSE(list.empty()) << terminal.ScreenDump();
    EXPECT_TRUE(AnswerBox(terminal, list, kPrompt, " ", dialogBack));
    // Back in the Upload dialog, which goes on as before.
    EXPECT_TRUE(terminal.WaitForText(kDialogKeys)) << terminal.ScreenDump();
    EXPECT_FALSE(terminal.ScreenContains(kBeginUpload));
    terminal.Type(key::kEsc);
    ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  }
}

TEST(PortTroubleTest, ADeviceThatHangsUpDuringAnUploadIsReportedAfterTheOutcome) {
  RegisterSimulator simulator;
  ASSERT_TRUE(simulator.Start("--job 996 --records 50 --hangup-after 3"));
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  VtermHarness terminal(ProgramWithDumpsBeside(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(StartUpload(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kBeginUpload)) << terminal.ScreenDump();
  terminal.Type(key::kF10);

  const std::string disconnected = simulator.device() + " was disconnected";
  EXPECT_TRUE(AnswerBox(terminal, "Timeout receiving block start code", kPrompt, " ",
                        [&] { return BoxShown(terminal, disconnected, kPrompt); }));
  EXPECT_TRUE(AnswerBox(terminal, disconnected, kPrompt, " ",
                        [&] { return BoxShown(terminal, "Delete incomplete ", kQuestionPrompt); }));
  EXPECT_TRUE(AnswerBox(terminal, "Delete incomplete ", kQuestionPrompt, "y",
                        [&] { return UploadDialogBack(terminal); }));
  EXPECT_TRUE(terminal.WaitForText(kDialogKeys)) << terminal.ScreenDump();
  EXPECT_FALSE(std::filesystem::exists(program.Directory() + "KAVELLA.DMP"));
  terminal.Type(key::kEsc);
  ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  std::string report;
  simulator.Stop(report);
}

}  // namespace
}  // namespace e2e

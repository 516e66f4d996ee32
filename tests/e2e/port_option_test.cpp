// The port named on the command line through the whole program: Setup names the device, and
// an upload runs over the register simulator's pseudo-terminal given with --port, whatever
// KAVELLA_COM1 says or whether it is set at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/register_simulator.h"
#include "tests/support/setup_session.h"
#include "tests/support/transfer_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr int kRecords = 20;
constexpr std::string_view kUploadDone = "Data upload was successful";

enum class Form { Separate, Joined, ComPort };

struct PortRow {
  const char* what;
  Form form;
  std::optional<std::string> com1;  // KAVELLA_COM1 for the program; none: unset
};

std::vector<std::string> PortArguments(Form form, const std::string& device) {
  switch (form) {
    case Form::Separate:
      return {"--port", device, "/s"};
    case Form::Joined:
      return {"/S", "--port=" + device};
    case Form::ComPort:
      return {"--port", "com2"};
  }
  return {};
}

TEST(PortOption, SetupNamesTheDeviceAndAnUploadRunsOverIt) {
  const PortRow rows[] = {
      {.what = "no KAVELLA_COM1", .form = Form::Separate, .com1 = std::nullopt},
      {.what = "KAVELLA_COM1 elsewhere", .form = Form::Joined, .com1 = "/nonexistent/ttyUSB9"},
      {.what = "COM2's device for COM1", .form = Form::ComPort, .com1 = "/nonexistent/ttyUSB9"},
  };
  for (const PortRow& row : rows) {
    SCOPED_TRACE(row.what);
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job 996 --records " + std::to_string(kRecords)));
    ProgramCopy program;
    ASSERT_TRUE(program.Ready());
    LaunchOptions options = ProgramIn(program);
    options.workingDirectory = program.Directory();
    options.arguments = PortArguments(row.form, simulator.device());
    options.environment["KAVELLA_COM1"] = row.com1;
    options.environment["KAVELLA_COM2"] =
        row.form == Form::ComPort ? std::optional(simulator.device()) : std::nullopt;
    VtermHarness terminal(options);
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();

    // The configured COM1 is the device --port named.
    ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
    for (int tab = 0; tab < 4; ++tab) terminal.Type(key::kTab);
    const std::string line =
        " The serial port will be COM1 (" + simulator.device() + " from --port).";
    EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.Text(10, 25, 71).starts_with(line); }))
        << terminal.ScreenDump();
    terminal.Type(key::kEsc);
    ASSERT_TRUE(terminal.WaitForText(kSetupHint)) << terminal.ScreenDump();

    terminal.Type("u");
    ASSERT_TRUE(terminal.WaitForText(kDialogKeys)) << terminal.ScreenDump();
    terminal.Type(key::kF10);
    ASSERT_TRUE(terminal.WaitForText(kUploadTitle)) << terminal.ScreenDump();
    BeginTransfer(terminal);
    ASSERT_TRUE(terminal.WaitForText(kUploadDone)) << terminal.ScreenDump();
    terminal.Type(" ");
    // The upload dialog stays for further uploads; Esc leaves it for the main menu.
    ASSERT_TRUE(terminal.WaitUntil([&] { return UploadDialogBack(terminal); }))
        << terminal.ScreenDump();
    terminal.Type(key::kEsc);
    ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
    std::string report;
    EXPECT_EQ(simulator.Finish(report), 0) << report;
    const std::optional<std::string> dump = FileBytes(program.Directory() + "KAVELLA.DMP");
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->size(), kDumpHeaderBytes + kRecords * kRecordBytes);
  }
}

}  // namespace
}  // namespace e2e

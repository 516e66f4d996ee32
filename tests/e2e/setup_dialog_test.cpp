// The Setup dialog in the real program: a value chosen, saved beside the program with F10 and
// Yes, and shown again after a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/setup_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

TEST(SetupDialogOnTheTerminal, SavesTheChoiceBesideTheProgramAndShowsItAfterARestart) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  {
    VtermHarness terminal(ProgramIn(program));
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(OpenSetup(terminal)) << terminal.ScreenDump();
    EXPECT_TRUE(MarkedOnRow(terminal, 7)) << terminal.ScreenDump();
    // To the serial ports, where 4 selects COM4; then F10 and Yes.
    terminal.Type("\t\t\t\t4");
    ASSERT_TRUE(MarkedOnRow(terminal, 10)) << terminal.ScreenDump();
    terminal.Type(key::kF10);
    ASSERT_TRUE(terminal.WaitForText(kSaveQuestion)) << terminal.ScreenDump();
    terminal.Type("y");
    ASSERT_TRUE(terminal.WaitForText("Configuration saved to ")) << terminal.ScreenDump();
    EXPECT_TRUE(terminal.ScreenContains("KAVELLA.CFG")) << terminal.ScreenDump();
    terminal.Type(" ");
    EXPECT_TRUE(QuitFromSetupItem(terminal)) << terminal.ScreenDump();
  }

  std::ifstream in(program.Directory() + "KAVELLA.CFG", std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(saved.size(), 150u);
  unsigned sum = 0;
  for (const char byte : saved) sum += static_cast<unsigned char>(byte);
  EXPECT_EQ(sum % 256, 0u);
  EXPECT_EQ(saved[144], 4);

  VtermHarness again(ProgramIn(program));
  ASSERT_TRUE(again.Started()) << again.StartError();
  ASSERT_TRUE(OpenSetup(again)) << again.ScreenDump();
  EXPECT_TRUE(MarkedOnRow(again, 10)) << again.ScreenDump();
  again.Type(key::kEsc);
  EXPECT_TRUE(QuitFromSetupItem(again)) << again.ScreenDump();
}

}  // namespace
}  // namespace e2e

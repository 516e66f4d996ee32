// A paste on a real terminal: the program turns bracketed paste on, so a pasted path reaches
// the upload dialog's path field whole (typed keys beyond 15 would be dropped), and the
// newline at its end does not act as Enter.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

// The path field: 40 cells from column 8 of row 4, between its two edge cells.
constexpr int kFieldColumn = 8;
constexpr int kFieldRow = 4;
constexpr int kFieldWidth = 40;

TEST(Paste, APastedPathReachesThePathFieldWhole) {
  const std::string path = "/srv/kavella/register-dumps/2026/december/week-52/shop-00001";
  ASSERT_EQ(path.size(), 60u);
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  VtermHarness terminal(ProgramIn(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  terminal.Type(key::kEnter);
  ASSERT_TRUE(terminal.WaitForText("The pathname to where the dump files are located"))
      << terminal.ScreenDump();
  terminal.Type(key::kCtrlY);
  terminal.Paste(path + "\n");

  // The cursor stands behind the text: the field shows its last 39 characters, the arrow on
  // the left edge says more lies before them.
  const std::string tail = "◄" + path.substr(60 - (kFieldWidth - 1)) + " ";
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return terminal.Text(kFieldColumn - 1, kFieldRow, kFieldWidth + 1) == tail;
  })) << terminal.ScreenDump();
  // Home, still in the path field (the newline was no Enter): the first 40 characters.
  terminal.Type(key::kHome);
  const std::string head = path.substr(0, kFieldWidth) + "►";
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return terminal.Text(kFieldColumn, kFieldRow, kFieldWidth + 1) == head;
  })) << terminal.ScreenDump();

  terminal.Type(key::kEsc);
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  EXPECT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
}

}  // namespace
}  // namespace e2e

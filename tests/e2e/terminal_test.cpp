// The program on a real terminal: it gives the terminal back as it found it (cleared where it has
// no alternate screen), the control keys that would end or suspend a cooked-mode program do
// neither, and a terminal too small for 80x25 gets a notice until it is large enough, while
// the keys typed are refused.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kTooSmall = "at least 80 columns wide and 25 rows high";

// Every cell's character and PC attribute, rows 1 to 25, to compare a screen with itself later.
std::vector<std::pair<std::string, std::uint8_t>> MainScreenCells(const VtermHarness& terminal) {
  std::vector<std::pair<std::string, std::uint8_t>> cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = terminal.CellAt(column, row);
      cells.emplace_back(cell.text, cell.PcAttribute());
    }
  }
  return cells;
}

// The main menu with its whole screen drawn: the menu bar, the desktop and the status line.
bool MainScreenDrawn(VtermHarness& terminal) {
  return terminal.WaitUntil([&] {
    return terminal.ScreenContains(kMainMenuHint) &&
           terminal.RowText(1).find("Upload") != std::string::npos &&
           terminal.Text(1, 12, 1) == "░" && terminal.Text(80, 24, 1) == "░";
  });
}

// The user's shell shows a line before the program and the terminal's modes after it: the
// line must be back in view, and the modes the program changed (no canonical input, no echo,
// no signal keys, no carriage-return translation) must be back on.
TEST(TerminalOnTheWayOut, ScreenCursorAndModesComeBack) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  LaunchOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "echo 'before kavella'; \"$1\"; echo \"after $?\"; stty -a; read x",
                       "sh", program.Path()};
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.OnAlternateScreen());
  ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText("after 0")) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText("icanon")) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.OnAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(terminal.ScreenContains("before kavella")) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kBannerTitle)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText("opost")) << terminal.ScreenDump();
  std::set<std::string> words;
  std::istringstream shown(terminal.ScreenDump());
  for (std::string word; shown >> word;) words.insert(word);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "ixon"}) {
    EXPECT_TRUE(words.contains(mode)) << mode << " is off:\n" << terminal.ScreenDump();
  }
  terminal.Type("\r");
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
}

// Without an alternate screen (the Linux console, a VT100) the program's last screen would stay
// under the shell's next lines: it is cleared, and what follows starts at the top.
TEST(TerminalOnTheWayOut, WithoutAnAlternateScreenTheScreenIsCleared) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    LaunchOptions options;
    options.program = "/bin/sh";
    options.term = term;
    options.arguments = {"-c", "echo 'before kavella'; \"$1\"; echo \"after $?\"; read x", "sh",
                         program.Path()};
    VtermHarness terminal(options);
    ASSERT_TRUE(terminal.Started()) << terminal.StartError();
    ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
    EXPECT_FALSE(terminal.OnAlternateScreen());
    ASSERT_TRUE(MainScreenDrawn(terminal)) << terminal.ScreenDump();
    ASSERT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
    ASSERT_TRUE(terminal.WaitForText("after 0")) << terminal.ScreenDump();
    const std::string shown = terminal.ScreenDump();
    EXPECT_TRUE(shown == "after 0\n" + std::string(24, '\n')) << shown;
    terminal.Type("\r");
    EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
  }
}

// With signal keys on, Ctrl-C would kill the program, Ctrl-Z stop it and Ctrl-\ kill it;
// afterwards the main menu must still answer Esc.
TEST(ControlKeys, NeitherEndNorSuspendTheProgram) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  VtermHarness terminal(ProgramIn(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  // During the banner too: the keys are typed at once, while the banner drops keys.
  ASSERT_TRUE(terminal.WaitForText(kBannerTitle)) << terminal.ScreenDump();
  terminal.Type(key::kCtrlC);
  terminal.Type(key::kCtrlZ);
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(terminal.WaitForText(kMainMenuHint)) << terminal.ScreenDump();
  for (std::string_view control : {key::kCtrlC, key::kCtrlZ, key::kCtrlBackslash}) {
    terminal.Type(control);
  }
  EXPECT_FALSE(terminal.Stopped());
  EXPECT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
}

// Started on 80x24, the program shows only the notice; at 80x25 the whole screen comes back,
// and later a narrower terminal gives the notice again and a large one the same screen at the
// top left, cell for cell.
TEST(TooSmallTerminal, ShowsTheNoticeUntilTheTerminalIsLargeEnough) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  LaunchOptions options = ProgramIn(program);
  options.rows = 24;
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(terminal.WaitForText(kTooSmall)) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kBannerTitle));
  const std::string notice = terminal.ScreenDump();

  terminal.Resize(80, 25);
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(MainScreenDrawn(terminal)) << terminal.ScreenDump();
  const std::string mainScreen = terminal.ScreenDump();
  std::vector<std::uint8_t> attributes;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      attributes.push_back(terminal.CellAt(column, row).PcAttribute());
    }
  }

  terminal.Resize(79, 25);
  EXPECT_TRUE(terminal.WaitForText(kTooSmall)) << terminal.ScreenDump();
  EXPECT_FALSE(terminal.ScreenContains(kMainMenuHint)) << terminal.ScreenDump();

  terminal.Resize(100, 30);
  std::vector<std::string> rows;
  std::istringstream lines(mainScreen);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  EXPECT_TRUE(terminal.WaitUntil([&] {
    for (int row = 1; row <= 25; ++row) {
      std::string shown = terminal.Text(1, row, 80);
      shown.erase(shown.find_last_not_of(' ') + 1);
      if (shown != rows[static_cast<std::size_t>(row - 1)]) return false;
      for (int column = 1; column <= 80; ++column) {
        if (terminal.CellAt(column, row).PcAttribute() !=
            attributes[static_cast<std::size_t>((row - 1) * 80 + column - 1)]) {
          return false;
        }
      }
    }
    return true;
  })) << "before:\n"
      << mainScreen << "now:\n"
      << terminal.ScreenDump() << "notice:\n"
      << notice;

  EXPECT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  EXPECT_TRUE(terminal.WaitForExit().ExitedWith(0));
}

// Behind the notice Esc then Y would quit unseen and the arrows and Enter would work the
// hidden menu: each key is dropped with the refusal sound (the bell, with "/S" on a terminal
// without a speaker), which is awaited before the next key. At 80x25 again the main screen is
// as it was, highlight and all, and the keys act again.
TEST(TooSmallTerminal, RefusesTheKeysWhileTheNoticeStands) {
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  LaunchOptions options = ProgramIn(program);
  options.arguments = {"/S"};
  VtermHarness terminal(options);
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  ASSERT_TRUE(MainScreenDrawn(terminal)) << terminal.ScreenDump();
  const auto mainScreen = MainScreenCells(terminal);
  const std::string mainText = terminal.ScreenDump();

  terminal.Resize(80, 24);
  ASSERT_TRUE(terminal.WaitForText(kTooSmall)) << terminal.ScreenDump();
  for (std::string_view typed :
       {key::kEsc, std::string_view("y"), key::kRight, key::kDown, key::kEnter, key::kF10}) {
    const int bells = terminal.Bells();
    terminal.Type(typed);
    ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Bells() > bells; }))
        << "no refusal for key " << testing::PrintToString(std::string(typed));
  }
  EXPECT_TRUE(terminal.Running());
  EXPECT_TRUE(terminal.ScreenContains(kTooSmall)) << terminal.ScreenDump();

  terminal.Resize(80, 25);
  EXPECT_TRUE(terminal.WaitUntil([&] { return MainScreenCells(terminal) == mainScreen; }))
      << "before:\n"
      << mainText << "now:\n"
      << terminal.ScreenDump();
  const int bells = terminal.Bells();
  EXPECT_TRUE(QuitFromMainMenu(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(0)) << status;
  EXPECT_EQ(terminal.Bells(), bells);
}

}  // namespace
}  // namespace e2e

// The main screen of the built program on a real terminal: the banner, the menu bar and its
// status line, the quit menu, help from both menus and the About box, and the way out with
// exit code 0. Once inside libvterm, where every cell's colours are read back, and once in
// tmux as a user would run it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/tmux_session.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

constexpr std::string_view kUploadHint = " Transfer data from the cash register to the computer.";
constexpr std::string_view kQuitHint = " Exit the Kavella system and return to DOS.";

// The colour attributes of the menus and the status line.
constexpr std::uint8_t kMenuText = 0x70;
constexpr std::uint8_t kMenuHotKey = 0x74;
constexpr std::uint8_t kMenuSelected = 0x20;
constexpr std::uint8_t kMenuSelectedHotKey = 0x24;
constexpr std::uint8_t kStatusKeysHotKey = 0x1F;
constexpr std::uint8_t kStatusKeysText = 0x1E;
constexpr std::uint8_t kHintText = 0x70;

using Screen = std::vector<std::pair<std::string, std::uint8_t>>;

Screen Snapshot(const VtermHarness& terminal) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = terminal.CellAt(column, row);
      screen.emplace_back(cell.text, cell.PcAttribute());
    }
  }
  return screen;
}

std::string Repeated(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// A screen arrives in pieces: each check waits (within the harness's limit) for what it
// expects.
#define EXPECT_SHOWS(column, row, text)                                               \
  EXPECT_TRUE(WaitFor(column, row, text)) << "at (" << column << ", " << row << ")\n" \
                                          << terminal().ScreenDump()
#define EXPECT_ATTR(column, row, attr)                                                             \
  EXPECT_TRUE(WaitForAttr(column, row, attr)) << "at (" << column << ", " << row << "): " << int { \
    Attr(column, row)                                                                              \
  }

class MainScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Ready());
    LaunchOptions options;
    options.program = program_.Path();
    options.workingDirectory = program_.Directory();
    terminal_ = std::make_unique<VtermHarness>(options);
    ASSERT_TRUE(terminal_->Started()) << terminal_->StartError();
  }

  bool WaitFor(int column, int row, std::string_view text) {
    return WaitForRegion(terminal(), column, row, {std::string(text)}).empty();
  }
  bool WaitForAttr(int column, int row, std::uint8_t attr) {
    return terminal().WaitUntil([&] { return Attr(column, row) == attr; });
  }
  bool WaitForScreen(const Screen& expected) {
    return terminal().WaitUntil([&] { return Snapshot(terminal()) == expected; });
  }
  std::uint8_t Attr(int column, int row) { return terminal().CellAt(column, row).PcAttribute(); }
  VtermHarness& terminal() { return *terminal_; }

 private:
  ProgramCopy program_;
  std::unique_ptr<VtermHarness> terminal_;
};

TEST_F(MainScreen, BannerMenusHelpAboutAndQuit) {
  ASSERT_TRUE(terminal().WaitForText(kBannerTitle)) << terminal().ScreenDump();
  EXPECT_SHOWS(22, 11, kBannerTitle);
  EXPECT_SHOWS(1, 1, Repeated("░", 80));
  ASSERT_TRUE(PassBanner(terminal())) << terminal().ScreenDump();

  // The main screen.
  ASSERT_TRUE(WaitFor(10, 25, kUploadHint)) << terminal().ScreenDump();
  EXPECT_SHOWS(1, 1,
               "     "
               " Upload "
               "             "
               " Download "
               "             "
               " Setup "
               "             "
               " Quit "
               "     ");
  for (int row = 2; row <= 24; ++row) EXPECT_SHOWS(1, row, Repeated("░", 80));
  EXPECT_SHOWS(1, 25, " F1 Help ");
  EXPECT_ATTR(1, 1, kMenuText);
  EXPECT_ATTR(6, 1, kMenuSelected);
  EXPECT_ATTR(7, 1, kMenuSelectedHotKey);
  EXPECT_ATTR(28, 1, kMenuHotKey);
  EXPECT_ATTR(29, 1, kMenuText);
  EXPECT_ATTR(51, 1, kMenuHotKey);
  EXPECT_ATTR(71, 1, kMenuHotKey);
  EXPECT_ATTR(2, 25, kStatusKeysHotKey);
  EXPECT_ATTR(5, 25, kStatusKeysText);
  EXPECT_ATTR(10, 25, kHintText);
  EXPECT_ATTR(80, 25, kHintText);
  const Screen mainScreen = Snapshot(terminal());

  // Arrows and a hot letter; F10 changes nothing.
  terminal().Type(key::kRight);
  ASSERT_TRUE(WaitFor(10, 25, " Transfer data from the computer")) << terminal().ScreenDump();
  EXPECT_ATTR(27, 1, kMenuSelected);
  EXPECT_ATTR(6, 1, kMenuText);
  terminal().Type(key::kF10);
  terminal().Type(key::kHome);
  ASSERT_TRUE(WaitForScreen(mainScreen)) << terminal().ScreenDump();

  // Help from the main menu: pages 1, 2 and 3, then back.
  terminal().Type(key::kF1);
  ASSERT_TRUE(WaitFor(25, 6, "Welcome to the Kavella system.")) << terminal().ScreenDump();
  EXPECT_SHOWS(8, 3, " Help ");
  EXPECT_SHOWS(1, 25, Repeated("░", 80));
  EXPECT_SHOWS(6, 22, "    PgDn Next                                        Esc Exit help    ");
  terminal().Type(key::kPgDn);
  ASSERT_TRUE(WaitFor(34, 5, "■ Warning ■")) << terminal().ScreenDump();
  EXPECT_SHOWS(10, 22, "PgDn Next    PgUp Previous");
  terminal().Type(key::kPgDn);
  ASSERT_TRUE(WaitFor(12, 14, "Esc               quit the program")) << terminal().ScreenDump();
  EXPECT_SHOWS(10, 22, "PgUp Previous             ");
  terminal().Type(key::kEsc);
  ASSERT_TRUE(WaitForScreen(mainScreen)) << terminal().ScreenDump();

  // Quit highlighted with End; Esc opens the quit menu, where Esc does nothing and F1 shows
  // page 3.
  terminal().Type(key::kEnd);
  ASSERT_TRUE(WaitFor(10, 25, kQuitHint)) << terminal().ScreenDump();
  EXPECT_ATTR(70, 1, kMenuSelected);
  const Screen onQuit = Snapshot(terminal());
  terminal().Type(key::kEsc);
  ASSERT_TRUE(WaitFor(66, 6, "│ About... │")) << terminal().ScreenDump();
  EXPECT_SHOWS(66, 2, "┌──────────┐");
  EXPECT_SHOWS(66, 3, "│ Yes      │");
  EXPECT_SHOWS(66, 4, "│ No       │");
  EXPECT_SHOWS(66, 5, "├──────────┤");
  EXPECT_SHOWS(66, 7, "└──────────┘");
  EXPECT_ATTR(67, 3, kMenuSelected);
  EXPECT_ATTR(68, 3, kMenuSelectedHotKey);
  EXPECT_ATTR(70, 1, kMenuSelected);
  const Screen quitMenu = Snapshot(terminal());
  terminal().Type(key::kEsc);
  // A lone Esc is told from the start of an escape sequence by the gap after it, as when a
  // user types: without one, F1's bytes would follow it at once.
  terminal().WaitUntil([] { return false; }, std::chrono::milliseconds(200));
  terminal().Type(key::kF1);
  ASSERT_TRUE(WaitFor(12, 14, "Esc               quit the program")) << terminal().ScreenDump();
  terminal().Type(key::kEsc);
  ASSERT_TRUE(WaitForScreen(quitMenu)) << terminal().ScreenDump();

  // No goes back; About... shows the box and then leaves the main screen exactly as it was.
  terminal().Type("n");
  ASSERT_TRUE(WaitForScreen(onQuit)) << terminal().ScreenDump();
  terminal().Type("q");
  ASSERT_TRUE(WaitForScreen(quitMenu)) << terminal().ScreenDump();
  terminal().Type("A");
  ASSERT_TRUE(WaitFor(72, 25, " About ")) << terminal().ScreenDump();
  EXPECT_SHOWS(18, 4, "Kavella System ■ v1.10ßτ");
  terminal().Type("x");
  ASSERT_TRUE(WaitForScreen(onQuit)) << terminal().ScreenDump();

  // Yes ends the program with 0 and gives the terminal back.
  terminal().Type(key::kEsc);
  ASSERT_TRUE(WaitForScreen(quitMenu)) << terminal().ScreenDump();
  terminal().Type("y");
  EXPECT_TRUE(terminal().WaitForExit().ExitedWith(0));
  EXPECT_FALSE(terminal().OnAlternateScreen());
}

// tmux's pane as a user sees it; the columns are counted in characters.
TEST(MainScreenUnderTmux, StartsMenusAndQuits) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  TmuxOptions options;
  options.command = TmuxSession::ShellQuote(program.Path());
  TmuxSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();

  ASSERT_TRUE(session.WaitForText(std::string(kBannerTitle))) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(11), kBannerTitle), 22) << session.Capture();
  ASSERT_TRUE(PassBanner(session)) << session.Capture();
  ASSERT_TRUE(session.WaitForText(std::string(kUploadHint))) << session.Capture();
  const std::string bar = session.Row(1);
  EXPECT_EQ(ColumnOf(bar, " Upload "), 6);
  EXPECT_EQ(ColumnOf(bar, " Download "), 27);
  EXPECT_EQ(ColumnOf(bar, " Setup "), 50);
  EXPECT_EQ(ColumnOf(bar, " Quit"), 70);
  EXPECT_EQ(session.Row(2), Repeated("░", 80));
  EXPECT_EQ(session.Row(25), " F1 Help " + std::string(kUploadHint)) << session.Capture();

  ASSERT_TRUE(session.SendKeys({"Escape"}));
  ASSERT_TRUE(session.WaitForText("│ About... │")) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(6), "│ About... │"), 66);
  EXPECT_EQ(ColumnOf(session.Row(5), "├──────────┤"), 66);
  ASSERT_TRUE(session.SendKeys({"a"}));
  ASSERT_TRUE(session.WaitForText("About ═╝")) << session.Capture();
  // The box covers the status line, which describes the Quit item again once it has gone.
  ASSERT_TRUE(session.SendKeys({"Space"}));
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    return session.Row(25) == " F1 Help  Exit the Kavella system and return to DOS.";
  })) << session.Capture();
  EXPECT_EQ(session.Capture().find("About"), std::string::npos) << session.Capture();
  ASSERT_TRUE(session.SendKeys({"q"}));
  ASSERT_TRUE(session.WaitForText("│ Yes      │")) << session.Capture();
  ASSERT_TRUE(session.SendKeys({"y"}));
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
}

}  // namespace
}  // namespace e2e

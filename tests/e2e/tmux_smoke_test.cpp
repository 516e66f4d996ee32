// Smoke tests inside tmux under each TERM a user may have: the program starts, draws its
// screen, and reads the keys that tmux sends whatever the pane's TERM says (F10, Enter, F1,
// Esc, letters), which is where the xterm fallbacks of the key decoder count.
#include <gtest/gtest.h>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/tmux_session.h"

namespace e2e {
namespace {

bool Shows(const std::string& screen, std::string_view text) {
  return screen.find(text) != std::string::npos;
}

class UnderTmux : public testing::TestWithParam<const char*> {};

TEST_P(UnderTmux, StartsShowsTheMessageBoxAndAnswersKeys) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ProgramCopy program;
  ASSERT_TRUE(program.Ready());
  // 150 bytes with a wrong check byte: "Configuration file is corrupted" after the banner.
  ASSERT_TRUE(program.WriteFile("KAVELLA.CFG", std::string(150, 'K')));

  TmuxOptions options;
  options.command = TmuxSession::ShellQuote(program.Path());
  options.term = GetParam();
  TmuxSession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForText(std::string(kBannerTitle))) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(11), kBannerTitle), 22) << session.Capture();
  ASSERT_TRUE(PassBanner(session)) << session.Capture();
  const std::string corrupted = "Configuration file is corrupted";
  ASSERT_TRUE(session.WaitForText("Press any key to continue")) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(11), corrupted), 25) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(9), "█▀▀▀"), 19) << session.Capture();
  EXPECT_EQ(ColumnOf(session.Row(13), "█───"), 19) << session.Capture();

  // Each window closed shows as the desktop back on a row it covered (row 2 stays desktop).
  ASSERT_TRUE(session.SendKeys({"Enter"}));
  ASSERT_TRUE(session.WaitUntil([&](const std::string& screen) {
    return session.Row(11) == session.Row(2) && Shows(screen, kMainMenuHint);
  })) << session.Capture();
  EXPECT_FALSE(Shows(session.Capture(), corrupted)) << session.Capture();

  ASSERT_TRUE(session.SendKeys({"F1"}));
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    return ColumnOf(session.Row(3), " Help ") == 8;
  })) << session.Capture();
  ASSERT_TRUE(session.SendKeys({"Escape"}));
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    return session.Row(3) == session.Row(2);
  })) << session.Capture();

  ASSERT_TRUE(session.SendKeys({"Escape"}));
  ASSERT_TRUE(session.WaitForText(std::string(kQuitMenuAbout))) << session.Capture();
  ASSERT_TRUE(session.SendKeys({"y"}));
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
}

INSTANTIATE_TEST_SUITE_P(Terms, UnderTmux,
                         testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const auto& row) {
                           std::string name = row.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e

// The tmux helper against a shell stand-in: the pane must really get the TERM and the size
// asked for, or the smoke tests under several terminals would all run under one.
#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(TmuxSession, PaneHasTheTermAndSizeAskedForAndReportsTheExitCode) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux"}) {
    TmuxOptions options;
    options.command = "echo \"term=$TERM size=$(stty size)\"; read line; exit 4";
    options.term = term;
    TmuxSession session(options);
    ASSERT_TRUE(session.Started()) << session.StartError();
    const std::string expected = std::string("term=") + term + " size=25 80";
    EXPECT_TRUE(session.WaitForText(expected)) << term << ":\n" << session.Capture();
    ASSERT_TRUE(session.SendKeys({"Enter"}));
    EXPECT_EQ(session.WaitForExit(), 4) << term;
  }
}

}  // namespace
}  // namespace e2e

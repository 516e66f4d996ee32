// The fatal-error report on a real terminal: the test entry starts the program and stops it
// with FatalStop(230); the block must stay on the normal screen and the exit code be 230.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/kavella_session.h"
#include "tests/support/program_copy.h"
#include "tests/support/vterm_harness.h"

namespace e2e {
namespace {

std::string Repeat(std::string_view glyph, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += glyph;
  return text;
}

// One interior row of the block (columns 5 to 75): text from column 10, blanks around it.
std::string Inside(const std::string& text) {
  return "█" + std::string(5, ' ') + text + std::string(71 - 5 - text.size(), ' ') + "█";
}
std::string InsideAttributes(std::size_t length) {
  return "B" + std::string(5, 'N') + std::string(length, 'B') + std::string(71 - 5 - length, 'N') +
         "B";
}

TEST(FatalErrorReport, StaysOnTheNormalScreenWithTheErrorCode) {
  ProgramCopy program(KAVELLA_BUILD_DIR "/kavella-fatal-entry");
  ASSERT_TRUE(program.Ready());
  VtermHarness terminal(ProgramIn(program));
  ASSERT_TRUE(terminal.Started()) << terminal.StartError();
  ASSERT_TRUE(PassBanner(terminal)) << terminal.ScreenDump();
  const ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ExitedWith(230)) << status;
  EXPECT_FALSE(terminal.OnAlternateScreen());

  // The block's seven rows stand where the normal screen's cursor was; find them by the
  // address line, which starts in column 10 of the block's third row.
  const auto address = terminal.Find("Internal process exception at address [ ");
  ASSERT_TRUE(address) << terminal.ScreenDump();
  EXPECT_EQ(address->second, 10) << terminal.ScreenDump();
  const int top = address->first - 2;
  ASSERT_GE(top, 1) << terminal.ScreenDump();
  ASSERT_LE(top + 6, terminal.Rows()) << terminal.ScreenDump();

  const std::string addressLine = "Internal process exception at address [ ???? : ???? ]";
  const std::string message = "Window system - stack memory allocation error";
  const std::vector<std::string> block = {
      Repeat("▄", 73), Inside(""), Inside(addressLine), Inside(""),
      Inside(message), Inside(""), Repeat("▀", 73),
  };
  const std::vector<std::string> attributes = {
      std::string(73, 'B'),
      InsideAttributes(0),
      InsideAttributes(addressLine.size()),
      InsideAttributes(0),
      InsideAttributes(message.size()),
      InsideAttributes(0),
      std::string(73, 'B'),
  };
  EXPECT_EQ(CompareRegion(terminal, 4, top, block, attributes, {{'B', 0x0F}, {'N', 0x07}}), "")
      << terminal.ScreenDump();
  // Segment and offset in four upper-case hexadecimal digits each.
  const std::string shown = terminal.Text(10, top + 2, static_cast<int>(addressLine.size()));
  for (std::size_t i = 0; i < addressLine.size(); ++i) {
    if (addressLine[i] != '?') continue;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[i])) ||
                (shown[i] >= 'A' && shown[i] <= 'F'))
        << shown;
  }
  // Outside the 73 columns of the block the rows stay blank.
  for (int row = top; row <= top + 6; ++row) {
    EXPECT_EQ(terminal.Text(1, row, 3) + terminal.Text(77, row, 4), "       ") << "row " << row;
  }
}

}  // namespace
}  // namespace e2e

#include "app/fatal_error_report.h"

#include <gtest/gtest.h>

#include "host/run_time.h"

namespace {

TEST(FatalErrorMessage, NamesEveryCodeOfTheTable) {
  const struct {
    int code;
    const char* message;
  } rows[] = {
      {4, "Too many open files"},
      {200, "Division by zero"},
      {202, "Internal stack overflow"},
      {204, "Invalid pointer operation"},
      {230, "Window system - stack memory allocation error"},
      {231, "Menu system - stack memory allocation error"},
      {238, "Control cluster system - stack memory allocation error"},
      {201, "Undefined error code - [ 201 ]"},
      {239, "Undefined error code - [ 239 ]"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FatalErrorMessage(row.code), row.message) << row.code;
  }
}

TEST(FatalErrorAddressLine, WritesSegmentAndOffsetInHex) {
  EXPECT_EQ(FatalErrorAddressLine(0x0012, 0x03A4),
            "Internal process exception at address [ 0012 : 03A4 ]");
}

TEST(FatalStopDeathTest, EndsWithItsCodeAsTheExitCode) {
  EXPECT_EXIT(
      {
        InstallFatalErrorReport();
        host::FatalStop(230);
      },
      ::testing::ExitedWithCode(230), "");
}

TEST(FatalStopDeathTest, ANormalHaltKeepsItsCode) {
  EXPECT_EXIT(
      {
        InstallFatalErrorReport();
        host::Halt(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

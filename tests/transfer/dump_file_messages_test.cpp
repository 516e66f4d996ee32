// The full screen's words for a dump file's trouble: each step's text, the name in code page
// 437 (e acute is 82h) and cut in its middle to the box's width for that text.
#include "transfer/dump_file_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(DumpFileTroubleMessage, EachStepHasItsTextAndItsWidthOfTheName) {
  // 59 characters on the screen.
  const std::string name = "caf\u00e9/01234567890123456789012345678901234567890123456789.DMP";
  const struct {
    DumpFileStep step;
    const char* message;
  } rows[] = {
      {DumpFileStep::Create, "Error creating file caf\x82/01234567890123...67890123456789.DMP"},
      {DumpFileStep::WriteHeader, "Error writing information header"},
      {DumpFileStep::Open, "Error opening caf\x82/01234567890123456...34567890123456789.DMP"},
      {DumpFileStep::Position, "Error reading caf\x82/01234567890123456...34567890123456789.DMP"},
      {DumpFileStep::ReadHeader, "Error reading caf\x82/01234567890123456...34567890123456789.DMP"},
      {DumpFileStep::WriteRecords,
       "Error writing to caf\x82/0123456789012345...4567890123456789.DMP"},
      {DumpFileStep::ReadRecords,
       "Error reading from caf\x82/012345678901234...567890123456789.DMP"},
      {DumpFileStep::PutInPlace,
       "Error writing to caf\x82/0123456789012345...4567890123456789.DMP"},
      {DumpFileStep::Remove, "Error deleting unused dumpfile header"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DumpFileTroubleMessage({.step = row.step, .path = name, .error = ENOSPC}),
              row.message)
        << static_cast<int>(row.step);
  }
}

}  // namespace

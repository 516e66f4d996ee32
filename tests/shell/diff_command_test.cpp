// What diff finds between two dump files and how it prints it: the changed bytes of the
// records at the same place, the records past the shorter file's end, and the headers apart.
#include "shell/diff_command.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/shell/dump_files.h"

namespace shell_test {
namespace {

class DiffOfFiles : public DumpFiles {
 protected:
  DumpComparison Compare(const std::string& before, const std::string& after) {
    DumpFileContents a;
    DumpFileContents b;
    EXPECT_EQ(ReadDumpFileContents(Write("A.DMP", before), true, a), DumpFileRead::Read);
    EXPECT_EQ(ReadDumpFileContents(Write("B.DMP", after), true, b), DumpFileRead::Read);
    return CompareDumps(a, b);
  }
};

TEST_F(DiffOfFiles, ListsHeadersApartThenChangedBytesThenRecordsOnlyInOne) {
  std::string changed = Records(5);
  changed[kDumpRecordSize * 1 + 0] = '\x3F';
  changed[kDumpRecordSize * 1 + 0x43] = '\xFF';  // the record's last byte
  std::string afterHeader = HeaderBytes("ER-3110", "25.12.2026", "new \"till\"");
  afterHeader[27] = 0x09;  // version 265
  const DumpComparison comparison =
      Compare(HeaderBytes() + Records(3), afterHeader + changed + std::string(10, 'x'));
  EXPECT_TRUE(comparison.RecordsDiffer());
  EXPECT_EQ(DiffText(comparison, "A.DMP", "B.DMP", false),
            "headers:\n"
            "  model: \"ER-3100\" -> \"ER-3110\"\n"
            "  date: \"24.12.2026\" -> \"25.12.2026\"\n"
            "  notes 1: \"\" -> \"new \\\"till\\\"\"\n"
            "  version: \"266\" -> \"265\"\n"
            "record 2:\n"
            "  offset 0x00: 01 -> 3F\n"
            "  offset 0x43: 01 -> FF\n"
            "only in B.DMP: records 4-5\n");
}

TEST_F(DiffOfFiles, HeadersAloneDoNotMakeTheRecordsDiffer) {
  const DumpComparison comparison =
      Compare(HeaderBytes() + Records(2), HeaderBytes("ER-3100", "31.12.2026") + Records(2));
  EXPECT_FALSE(comparison.RecordsDiffer());
  EXPECT_EQ(DiffText(comparison, "A.DMP", "B.DMP", false),
            "headers:\n  date: \"24.12.2026\" -> \"31.12.2026\"\n");
}

TEST_F(DiffOfFiles, SameFilesPrintNothing) {
  const DumpComparison comparison = Compare(HeaderBytes() + Records(3), HeaderBytes() + Records(3));
  EXPECT_FALSE(comparison.RecordsDiffer());
  EXPECT_EQ(DiffText(comparison, "A.DMP", "B.DMP", false), "");
}

TEST_F(DiffOfFiles, OneRecordOnlyInTheFirstIsNamedAlone) {
  const DumpComparison comparison = Compare(HeaderBytes() + Records(3), HeaderBytes() + Records(2));
  EXPECT_TRUE(comparison.RecordsDiffer());
  EXPECT_EQ(DiffText(comparison, "A.DMP", "B.DMP", false), "only in A.DMP: record 3\n");
  const DumpComparison empty = Compare(HeaderBytes() + Records(2), HeaderBytes());
  EXPECT_EQ(DiffText(empty, "A.DMP", "B.DMP", false), "only in A.DMP: records 1-2\n");
}

// A record whose every byte changed: a screenful, then how many more; --all shows them all.
TEST_F(DiffOfFiles, ARecordShowsTwentyChangesUnlessAll) {
  const DumpComparison comparison =
      Compare(HeaderBytes() + Records(1, 0), HeaderBytes() + Records(1, 0xA5));
  const std::string shortened = DiffText(comparison, "A.DMP", "B.DMP", false);
  EXPECT_TRUE(shortened.starts_with("record 1:\n  offset 0x00: 00 -> A5\n")) << shortened;
  EXPECT_TRUE(shortened.ends_with("  offset 0x13: 00 -> A5\n  ... and 48 more\n")) << shortened;
  EXPECT_EQ(std::count(shortened.begin(), shortened.end(), '\n'), 1 + 20 + 1);
  const std::string all = DiffText(comparison, "A.DMP", "B.DMP", true);
  EXPECT_TRUE(all.ends_with("  offset 0x42: 00 -> A5\n  offset 0x43: 00 -> A5\n")) << all;
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + 68);
}

}  // namespace
}  // namespace shell_test

// What diff finds between two dump files and how it prints it: the changed bytes of the
// records at the same place, the records past the shorter file's end, and the headers apart.
#include "shell/diff_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/shell/dump_files.h"

namespace shell_test {
namespace {

// A record's byte as diff prints it: Records(n) gives record k bytes of k's low eight bits.
std::string Hex(int byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

struct Diff {
  DiffEnd end;
  std::string text;
};

class DiffOfFiles : public DumpFiles {
 protected:
  // Diffs the bytes as the files A.DMP and B.DMP, each piece of output through output.
  DiffEnd Run(const std::string& before, const std::string& after, bool all,
              const DiffOutput& output) {
    const std::string nameBefore = "A.DMP";
    const std::string nameAfter = "B.DMP";
    DumpFileContents a;
    DumpFileContents b;
    host::File fileA;
    host::File fileB;
    EXPECT_EQ(OpenDumpFileContents(Write(nameBefore, before), a, fileA), DumpFileRead::Read);
    EXPECT_EQ(OpenDumpFileContents(Write(nameAfter, after), b, fileB), DumpFileRead::Read);
    return WriteDiff({nameBefore, a, fileA}, {nameAfter, b, fileB}, all, output);
  }

  Diff Compare(const std::string& before, const std::string& after, bool all = false) {
    Diff diff{.end = DiffEnd::Same, .text = ""};
    diff.end = Run(before, after, all, [&diff](std::string_view piece) {
      diff.text += piece;
      return true;
    });
    return diff;
  }
};

TEST_F(DiffOfFiles, ListsHeadersApartThenChangedBytesThenRecordsOnlyInOne) {
  std::string changed = Records(5);
  changed[kDumpRecordSize * 1 + 0] = '\x3F';
  changed[kDumpRecordSize * 1 + 0x43] = '\xFF';  // the record's last byte
  std::string afterHeader = HeaderBytes("ER-3110", "25.12.2026", "new \"till\"");
  afterHeader[27] = 0x09;  // version 265
  const Diff diff =
      Compare(HeaderBytes() + Records(3), afterHeader + changed + std::string(10, 'x'));
  EXPECT_EQ(diff.end, DiffEnd::Differ);
  EXPECT_EQ(diff.text,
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
  const Diff diff =
      Compare(HeaderBytes() + Records(2), HeaderBytes("ER-3100", "31.12.2026") + Records(2));
  EXPECT_EQ(diff.end, DiffEnd::Same);
  EXPECT_EQ(diff.text, "headers:\n  date: \"24.12.2026\" -> \"31.12.2026\"\n");
}

TEST_F(DiffOfFiles, SameFilesPrintNothing) {
  const Diff diff = Compare(HeaderBytes() + Records(3), HeaderBytes() + Records(3));
  EXPECT_EQ(diff.end, DiffEnd::Same);
  EXPECT_EQ(diff.text, "");
}

TEST_F(DiffOfFiles, OneRecordOnlyInTheFirstIsNamedAlone) {
  const Diff diff = Compare(HeaderBytes() + Records(3), HeaderBytes() + Records(2));
  EXPECT_EQ(diff.end, DiffEnd::Differ);
  EXPECT_EQ(diff.text, "only in A.DMP: record 3\n");
  const Diff empty = Compare(HeaderBytes() + Records(2), HeaderBytes());
  EXPECT_EQ(empty.text, "only in A.DMP: records 1-2\n");
}

// A record whose every byte changed: a screenful, then how many more; --all shows them all.
TEST_F(DiffOfFiles, ARecordShowsTwentyChangesUnlessAll) {
  const Diff diff = Compare(HeaderBytes() + Records(1, 0), HeaderBytes() + Records(1, 0xA5));
  const std::string shortened = diff.text;
  EXPECT_TRUE(shortened.starts_with("record 1:\n  offset 0x00: 00 -> A5\n")) << shortened;
  EXPECT_TRUE(shortened.ends_with("  offset 0x13: 00 -> A5\n  ... and 48 more\n")) << shortened;
  EXPECT_EQ(std::count(shortened.begin(), shortened.end(), '\n'), 1 + 20 + 1);
  const std::string all =
      Compare(HeaderBytes() + Records(1, 0), HeaderBytes() + Records(1, 0xA5), true).text;
  EXPECT_TRUE(all.ends_with("  offset 0x42: 00 -> A5\n  offset 0x43: 00 -> A5\n")) << all;
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + 68);
}

// The files are compared a group of 512 records at a time: changes on either side of a group's
// edge, and files that end at an edge, a record before or after it, are found as in one piece.
TEST_F(DiffOfFiles, GroupEdgesChangeNothing) {
  struct EdgeCase {
    int recordsBefore;
    int recordsAfter;
    std::vector<int> changed;  // counted from 0
    std::string onlyIn;
  };
  const EdgeCase cases[] = {
      {.recordsBefore = 512, .recordsAfter = 512, .changed = {0, 511}, .onlyIn = ""},
      {.recordsBefore = 513, .recordsAfter = 513, .changed = {511, 512}, .onlyIn = ""},
      {.recordsBefore = 512, .recordsAfter = 513, .changed = {511}, .onlyIn = "B.DMP: record 513"},
      {.recordsBefore = 1025,
       .recordsAfter = 512,
       .changed = {},
       .onlyIn = "A.DMP: records 513-1025"},
      {.recordsBefore = 511,
       .recordsAfter = 1100,
       .changed = {510},
       .onlyIn = "B.DMP: records 512-1100"},
      {.recordsBefore = 1024,
       .recordsAfter = 1030,
       .changed = {512, 1023},
       .onlyIn = "B.DMP: records 1025-1030"},
      {.recordsBefore = 0, .recordsAfter = 512, .changed = {}, .onlyIn = "B.DMP: records 1-512"},
  };
  for (const EdgeCase& row : cases) {
    SCOPED_TRACE(std::to_string(row.recordsBefore) + " and " + std::to_string(row.recordsAfter) +
                 " records");
    const std::string before = Records(row.recordsBefore);
    std::string after = Records(row.recordsAfter);
    std::string expected;
    for (const int k : row.changed) {
      after[k * kDumpRecordSize + 0x42] ^= 0x40;
      expected += "record " + std::to_string(k + 1) + ":\n  offset 0x42: " + Hex(k) + " -> " +
                  Hex(k ^ 0x40) + "\n";
    }
    if (!row.onlyIn.empty()) expected += "only in " + row.onlyIn + "\n";
    const Diff diff = Compare(HeaderBytes() + before, HeaderBytes() + after);
    EXPECT_EQ(diff.end, expected.empty() ? DiffEnd::Same : DiffEnd::Differ);
    EXPECT_EQ(diff.text, expected);
  }
}

// A long list of changes goes out in pieces of some tens of kilobytes, not held whole; a piece
// that cannot be written ends the comparison there.
TEST_F(DiffOfFiles, ALongListGoesOutInPiecesAndStopsWhenRefused) {
  const std::string before = HeaderBytes() + Records(3000);
  const std::string after = HeaderBytes() + Records(3000, 1);
  std::vector<std::size_t> pieces;
  std::string text;
  EXPECT_EQ(Run(before, after, true,
                [&](std::string_view piece) {
                  pieces.push_back(piece.size());
                  text += piece;
                  return true;
                }),
            DiffEnd::Differ);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3000 * (1 + 68));
  EXPECT_GT(pieces.size(), 10u);
  // A piece is handed on once it reaches 64 KiB: at most one record's lines past that.
  for (const std::size_t piece : pieces) EXPECT_LT(piece, (64u << 10) + 2000);
  int offered = 0;
  EXPECT_EQ(Run(before, after, false,
                [&offered](std::string_view) {
                  ++offered;
                  return false;
                }),
            DiffEnd::CannotWrite);
  EXPECT_EQ(offered, 1);
}

}  // namespace
}  // namespace shell_test

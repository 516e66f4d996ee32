// What info finds in a dump file and how it reports it: the header's fields, the count and
// size, and what is wrong in the download dialog's words, for people and as JSON.
#include "shell/info_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/dump_file_problems.h"
#include "tests/shell/dump_files.h"

namespace shell_test {
namespace {

std::string With(std::string bytes, std::size_t offset, char value) {
  bytes.replace(offset, 1, 1, value);
  return bytes;
}

struct FileCase {
  std::string label;
  std::string bytes;
  bool hasHeader;
  std::uint64_t records;
  std::vector<std::string> problems;  // with "NAME" for the file's path
  std::string fileName = "TEST.DMP";
};

class InfoOfFiles : public DumpFiles {};

TEST_F(InfoOfFiles, FindsWhatIsWrongInTheDialogsWords) {
  const std::string header = HeaderBytes();
  const std::string shortHeader = "Error reading dump file information header";
  const FileCase cases[] = {
      {"sound", header + Records(2), true, 2, {}},
      {"header only", header, true, 0, {}},
      {"empty", "", false, 0, {shortHeader}},
      {"one byte short of a header", header.substr(0, 143), false, 0, {shortHeader}},
      {"signature's last byte",
       With(header, 26, '\0') + Records(1),
       true,
       1,
       {"NAME is corrupted"}},
      {"signature's first byte", With(header, 0, 'K'), true, 0, {"NAME is corrupted"}},
      {"version 265", With(header, 27, 0x09) + Records(3), true, 3, {"NAME is incorrect version"}},
      // Only a sound signature's version is looked at, as the dialog does.
      {"corrupted and of another version",
       With(With(header, 5, 'x'), 28, 0x02),
       true,
       0,
       {"NAME is corrupted"}},
      {"partial record",
       header + Records(1) + std::string(32, 'x'),
       true,
       1,
       {"NAME ends in a partial record of 32 bytes"}},
      {"one byte past the records",
       header + Records(2) + "x",
       true,
       2,
       {"NAME ends in a partial record of 1 byte"}},
      {"corrupted with a partial record",
       With(header, 1, '\0') + std::string(67, 'x'),
       true,
       0,
       {"NAME is corrupted", "NAME ends in a partial record of 67 bytes"}},
      // What a killed upload left: whole records, and yet not the register's whole data.
      {"an upload's temporary",
       header + Records(2),
       true,
       2,
       {"NAME is an incomplete upload"},
       ".TEST.DMP.part"},
      {"a torn upload's temporary",
       header + Records(1) + "x",
       true,
       1,
       {"NAME is an incomplete upload", "NAME ends in a partial record of 1 byte"},
       ".TEST.DMP.part"},
  };
  for (const FileCase& row : cases) {
    SCOPED_TRACE(row.label);
    const std::string name = Write(row.fileName, row.bytes);
    DumpFileContents contents;
    ASSERT_EQ(ReadDumpFileContents(name, contents), DumpFileRead::Read);
    EXPECT_EQ(contents.header.has_value(), row.hasHeader);
    EXPECT_EQ(contents.recordCount, row.records);
    EXPECT_EQ(contents.size, row.bytes.size());
    std::vector<std::string> expected;
    for (std::string problem : row.problems) {
      if (problem.starts_with("NAME")) problem.replace(0, 4, name);
      expected.push_back(problem);
    }
    EXPECT_EQ(DumpFileProblems(name, contents), expected);
  }
}

// The trouble names the file as given and the system's reason.
TEST_F(InfoOfFiles, AFileThatCannotBeOpenedOrReadIsTroubleWithItsReason) {
  DumpFileContents contents;
  const std::string missing = PathOf("MISSING.DMP");
  EXPECT_EQ(ReadDumpFileContents(missing, contents), DumpFileRead::CannotOpen);
  EXPECT_EQ(DumpFileReadTrouble(DumpFileRead::CannotOpen, missing, contents.error),
            "cannot open " + missing + ": " + std::strerror(ENOENT));
  // A directory opens but cannot be read.
  EXPECT_EQ(ReadDumpFileContents(directory_.string(), contents), DumpFileRead::CannotRead);
  EXPECT_EQ(DumpFileReadTrouble(DumpFileRead::CannotRead, "A.DMP", contents.error),
            std::string("cannot read A.DMP: ") + std::strerror(EISDIR));
}

// The register's code page comes out as UTF-8: 82h is e acute, 9Bh the cent sign.
TEST_F(InfoOfFiles, TextReportListsEveryFieldInUtf8) {
  const std::string name =
      Write("A.DMP", HeaderBytes("ER-3100", "24.12.2026", "Caf\x82 Rose", "\x9B") + Records(2));
  DumpFileContents contents;
  ASSERT_EQ(ReadDumpFileContents(name, contents), DumpFileRead::Read);
  EXPECT_EQ(InfoText("A.DMP", contents),
            "A.DMP:\n"
            "  model: ER-3100\n"
            "  serial number: 42\n"
            "  date: 24.12.2026\n"
            "  notes 1: Caf\u00E9 Rose\n"
            "  notes 2: \u00A2\n"
            "  version: 266\n"
            "  records: 2\n"
            "  size: 280 bytes\n"
            "  problems: none\n");
}

TEST_F(InfoOfFiles, TextReportOfAFileWithoutHeaderHasNoFields) {
  const std::string name = Write("B.DMP", "short");
  DumpFileContents contents;
  ASSERT_EQ(ReadDumpFileContents(name, contents), DumpFileRead::Read);
  EXPECT_EQ(InfoText("B.DMP", contents),
            "B.DMP:\n"
            "  records: 0\n"
            "  size: 5 bytes\n"
            "  problem: Error reading dump file information header\n");
}

// Quotes, backslashes and control characters are escaped; a name's bytes that are no UTF-8
// become U+FFFD, so that the line is valid JSON whatever the file holds.
TEST_F(InfoOfFiles, JsonReportEscapesWhatWouldBreakIt) {
  const std::string name =
      Write("C.DMP", HeaderBytes("ER-3100", "24.12.2026", "say \"hi\"", "a\\b"));
  DumpFileContents contents;
  ASSERT_EQ(ReadDumpFileContents(name, contents), DumpFileRead::Read);
  EXPECT_EQ(InfoJson("C\t\xFF.DMP", contents),
            "{\"file\":\"C\\u0009\uFFFD.DMP\",\"model\":\"ER-3100\",\"serialNumber\":\"42\","
            "\"date\":\"24.12.2026\",\"notes1\":\"say \\\"hi\\\"\",\"notes2\":\"a\\\\b\","
            "\"version\":266,\"records\":0,\"size\":144,\"problems\":[]}\n");
  const std::string damaged = Write("D.DMP", With(HeaderBytes(), 3, '?') + "x");
  ASSERT_EQ(ReadDumpFileContents(damaged, contents), DumpFileRead::Read);
  EXPECT_EQ(InfoJson("D.DMP", contents),
            "{\"file\":\"D.DMP\",\"model\":\"ER-3100\",\"serialNumber\":\"42\","
            "\"date\":\"24.12.2026\",\"notes1\":\"\",\"notes2\":\"\",\"version\":266,"
            "\"records\":0,\"size\":145,\"problems\":[\"D.DMP is corrupted\","
            "\"D.DMP ends in a partial record of 1 byte\"]}\n");
  ASSERT_EQ(ReadDumpFileContents(Write("E.DMP", ""), contents), DumpFileRead::Read);
  EXPECT_EQ(InfoJson("E.DMP", contents),
            "{\"file\":\"E.DMP\",\"model\":null,\"serialNumber\":null,\"date\":null,"
            "\"notes1\":null,\"notes2\":null,\"version\":null,\"records\":0,\"size\":0,"
            "\"problems\":[\"Error reading dump file information header\"]}\n");
}

}  // namespace
}  // namespace shell_test

// info and diff as a user runs them: the built program as a process, without a terminal, its
// exit status and what it writes on standard output and error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/dump_files.h"
#include "tests/support/address_limit.h"
#include "tests/support/finished_command.h"

namespace shell_test {
namespace {

class FileCommands : public DumpFiles {
 protected:
  void SetUp() override {
    DumpFiles::SetUp();
    good_ = Write("GOOD.DMP", HeaderBytes() + Records(3));
    std::string changed = Records(3);
    changed[kDumpRecordSize * 2 + 5] = '\x7E';
    changed_ = Write("CHANGED.DMP", HeaderBytes("ER-3100", "25.12.2026") + changed);
    std::string corrupted = HeaderBytes() + Records(3);
    corrupted[26] = '\0';
    corrupted_ = Write("BAD.DMP", corrupted);
    missing_ = PathOf("MISSING.DMP");
  }

  // Runs the built program in the temporary directory (standard output into `out` when it is
  // given).
  e2e::FinishedCommand Run(const std::vector<std::string>& arguments, const std::string& out = "") {
    return e2e::RunToEnd(arguments, directory_, out);
  }

  std::string good_;
  std::string changed_;
  std::string corrupted_;
  std::string missing_;
};

struct CommandCase {
  std::vector<std::string> arguments;
  int status;
  std::string outBegins;  // what standard output starts with ("" for nothing at all)
  std::string error;      // standard error, whole
};

TEST_F(FileCommands, ExitStatusesAndTheirMessages) {
  const std::string goodReport = good_ + ":\n  model: ER-3100\n";
  const std::string notThere = std::string(": ") + std::strerror(ENOENT) + "\n";
  const CommandCase cases[] = {
      {{"info", good_}, 0, goodReport, ""},
      {{"info", good_, corrupted_}, 1, goodReport, ""},
      {{"info", "--json", good_}, 0, "{\"file\":\"" + good_ + "\",\"model\":\"ER-3100\"", ""},
      // The files that can be read are still reported.
      {{"info", missing_, good_}, 2, goodReport, "kavella: cannot open " + missing_ + notThere},
      {{"info", corrupted_, missing_},
       2,
       corrupted_ + ":\n",
       "kavella: cannot open " + missing_ + notThere},
      {{"info", "--jsn", good_}, 2, "", "kavella: info: unknown option --jsn\n"},
      {{"info"}, 2, "", "kavella: info: no dump file named (kavella info [--json] FILE...)\n"},
      // After "--" a word is a file's name, not the question for the usage.
      {{"info", "--", "--help"}, 2, "", "kavella: cannot open --help" + notThere},
      {{"diff", good_, good_}, 0, "", ""},
      {{"diff", good_, changed_},
       1,
       "headers:\n  date: \"24.12.2026\" -> \"25.12.2026\"\nrecord 3:\n",
       ""},
      {{"diff", "--all", changed_, good_}, 1, "headers:\n", ""},
      {{"diff", good_, corrupted_}, 2, "", "kavella: " + corrupted_ + " is corrupted\n"},
      {{"diff", missing_, corrupted_},
       2,
       "",
       "kavella: cannot open " + missing_ + notThere + "kavella: " + corrupted_ +
           " is corrupted\n"},
      {{"diff", good_},
       2,
       "",
       "kavella: diff: two dump files to compare (kavella diff [--all] A B)\n"},
      {{"diff", "-a", good_, good_}, 2, "", "kavella: diff: unknown option -a\n"},
  };
  for (const CommandCase& row : cases) {
    std::string line = "kavella";
    for (const std::string& argument : row.arguments) line += " " + argument;
    SCOPED_TRACE(line);
    const e2e::FinishedCommand finished = Run(row.arguments);
    EXPECT_EQ(finished.status, row.status);
    EXPECT_EQ(finished.error, row.error);
    if (row.outBegins.empty()) {
      EXPECT_EQ(finished.out, "");
    } else {
      EXPECT_TRUE(finished.out.starts_with(row.outBegins)) << finished.out;
    }
  }
}

TEST_F(FileCommands, ReportsOfSeveralFilesStandApart) {
  const e2e::FinishedCommand text = Run({"info", good_, corrupted_});
  EXPECT_NE(text.out.find("  problems: none\n\n" + corrupted_ + ":\n"), std::string::npos)
      << text.out;
  EXPECT_TRUE(text.out.ends_with("  problem: " + corrupted_ + " is corrupted\n")) << text.out;
  const e2e::FinishedCommand json = Run({"info", "--json", good_, corrupted_});
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2) << json.out;
  EXPECT_NE(json.out.find("}\n{\"file\":"), std::string::npos) << json.out;
}

// "--" ends the options, so that a file whose name starts with "-" can be named; a partial
// record is told on standard error and does not make the records differ.
TEST_F(FileCommands, DashesEndOptionsAndAPartialRecordIsOnlyTold) {
  Write("-odd.DMP", HeaderBytes() + Records(3) + "xy");
  const e2e::FinishedCommand finished = Run({"diff", "--", "-odd.DMP", good_});
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out, "");
  EXPECT_EQ(finished.error,
            "kavella: -odd.DMP ends in a partial record of 2 bytes, which is not compared\n");
}

// Files far larger than memory, made sparse so that they take no disk: diff holds a group of
// each at a time, and counts the records past the shorter file's end from its size.
TEST_F(FileCommands, FilesOfAnySizeCompareInLittleMemory) {
  const auto sparse = [this](const std::string& name, std::uint64_t records) {
    const std::string path = Write(name, HeaderBytes());
    std::filesystem::resize_file(path, kDumpHeaderSize + records * kDumpRecordSize);
    return path;
  };
  const std::uint64_t hugeRecords = 1010580538;  // 64 GiB
  const std::string huge = sparse("HUGE.DMP", hugeRecords);
  const std::string zeros =
      Write("ZEROS.DMP", HeaderBytes() + std::string(3 * kDumpRecordSize, '\0'));
  // Each larger than the limit, read to the end.
  const std::uint64_t largeRecords = 2'000'000;
  const std::string large = sparse("LARGE.DMP", largeRecords);
  const std::string changed = sparse("CHANGED-LARGE.DMP", largeRecords);
  std::fstream(changed, std::ios::binary | std::ios::in | std::ios::out)
          .seekp(kDumpHeaderSize + (largeRecords - 1) * kDumpRecordSize + 5)
      << '\x7E';
  // A few times what the program takes to start; a fraction of the smallest file.
  const std::uint64_t addressSpace = kAddressLimitWorks ? 64u << 20 : 0;
  const std::string hugeOnly =
      "only in " + huge + ": records 4-" + std::to_string(hugeRecords) + "\n";
  const CommandCase cases[] = {
      {{"diff", zeros, huge}, 1, hugeOnly, ""},
      {{"diff", huge, zeros}, 1, hugeOnly, ""},
      {{"diff", large, changed}, 1, "record 2000000:\n  offset 0x05: 00 -> 7E\n", ""},
      {{"diff", large, large}, 0, "", ""},
  };
  for (const CommandCase& row : cases) {
    SCOPED_TRACE(row.arguments[1] + " " + row.arguments[2]);
    const e2e::FinishedCommand finished =
        e2e::RunToEnd(row.arguments, directory_, "", addressSpace);
    EXPECT_EQ(finished.status, row.status);
    EXPECT_EQ(finished.out, row.outBegins);
    EXPECT_EQ(finished.error, row.error);
  }
}

TEST_F(FileCommands, AnOutputThatCannotBeWrittenIsTrouble) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"info", good_}, {"diff", good_, changed_}}) {
    SCOPED_TRACE(arguments.front());
    const e2e::FinishedCommand finished = Run(arguments, "/dev/full");
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.error, "kavella: cannot write to standard output\n");
  }
}

}  // namespace
}  // namespace shell_test

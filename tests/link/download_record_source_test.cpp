// The download's record source on real dump files: the groups it reads, the records it gives
// in the file's order, and a file that cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/record_source.h"
#include "tests/support/dump_file_writer.h"
#include "tests/support/link_records.h"

namespace {

class RecordSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavella-rs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    name_ = (directory_ / "TEST.DMP").string();
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // A dump file of a valid header, `records` records and `extra` bytes more.
  void WriteDump(int records, int extra) { WriteDumpFile(name_, records, extra, Record); }

  std::filesystem::path directory_;
  std::string name_;
  RecordGroup buffer_{};
};

struct GroupCase {
  const char* name;
  int records;
  int extra;
  // RecordsRead after each read, in order: the last one is the empty read that ends the data.
  std::vector<int> reads;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class RecordGroupsTest : public RecordSourceTest,
                         public ::testing::WithParamInterface<GroupCase> {};

TEST_P(RecordGroupsTest, GivesEveryWholeRecordInOrderReadingAheadInGroups) {
  const GroupCase& c = GetParam();
  WriteDump(c.records, c.extra);
  host::File file = host::File::OpenRead(name_);
  ASSERT_TRUE(ReadDumpHeaderBytes(file).has_value());
  RecordSource source(file, buffer_, name_);
  std::vector<int> reads;
  int given = 0;
  for (;;) {
    const NextRecordResult next = source.NextRecord();
    ASSERT_TRUE(next.ok);
    // A call that read leaves the index at 1 (a record given) or 0 (none came).
    if (source.RecordIndex() <= 1) reads.push_back(source.RecordsRead());
    if (!next.present) break;
    ASSERT_EQ(next.record, Record(given)) << "record " << given;
    ++given;
  }
  EXPECT_EQ(given, c.records);
  EXPECT_EQ(reads, c.reads);
  // The end stays the end.
  const NextRecordResult after = source.NextRecord();
  EXPECT_TRUE(after.ok);
  EXPECT_FALSE(after.present);
}

std::string CaseName(const ::testing::TestParamInfo<GroupCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Files, RecordGroupsTest,
    ::testing::Values(
        GroupCase{.name = "HeaderOnly", .records = 0, .extra = 0, .reads = {0}},
        GroupCase{.name = "OneRecord", .records = 1, .extra = 0, .reads = {1, 0}},
        GroupCase{.name = "OneGroupExactly", .records = 512, .extra = 0, .reads = {512, 0}},
        GroupCase{.name = "ThousandRecords", .records = 1000, .extra = 0, .reads = {512, 488, 0}},
        GroupCase{.name = "PartialRecordDropped", .records = 1, .extra = 32, .reads = {1, 0}},
        GroupCase{
            .name = "PartialRecordAfterAGroup", .records = 512, .extra = 67, .reads = {512, 0}}),
    CaseName);

// A name that opens but cannot be read (a directory): the exchange is told to stop, and the
// trouble names the file as given and the system's reason.
TEST_F(RecordSourceTest, ReadErrorGivesNotOkAndKeepsTheReason) {
  host::File file = host::File::OpenRead(directory_.string());
  ASSERT_TRUE(file.IsOpen());
  RecordSource source(file, buffer_, "caf\u00e9.DMP");
  const NextRecordResult next = source.NextRecord();
  EXPECT_FALSE(next.ok);
  EXPECT_FALSE(next.present);
  EXPECT_EQ(source.Trouble(),
            (DumpFileTrouble{
                .step = DumpFileStep::ReadRecords, .path = "caf\u00e9.DMP", .error = EISDIR}));
}

}  // namespace

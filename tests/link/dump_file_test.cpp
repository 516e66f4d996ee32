/*
 * Checks the dump file format from its bytes up: the header's layout, the check of its signature
 * and version, and the records read and written in groups after it. Headers are built in memory
 * and compared byte by byte, or sent through a file in a temporary directory. Record contents are
 * computed from the record's index, so a reader can tell what each one must hold without keeping a
 * copy. Reading goes header first, then the body, since the groups are taken from where the handle
 * stands.
 */
#include "link/dump_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class TempDumpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so it needs a buffer it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "kavella-dump-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    name_ = (directory_ / "TEST.DMP").string();
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // A dump file of a valid header and `records` records whose bytes tell their index, then
  // `extra` bytes.
  void WriteDump(int records, int extra = 0) {
    host::File file = host::File::Create(name_);
    ASSERT_TRUE(WriteDumpHeader(
        file, MakeDumpHeader(
                  {.ecrModel = "ER-3100", .serialNumber = "123", .uploadDate = "01.02.1994"})));
    // One record per call, so the groups seen when reading come from the reader and not from how
    // the file was written.
    for (int k = 0; k < records; ++k) {
      DumpRecord record = NumberedRecord(k);
      ASSERT_TRUE(WriteRecordGroup(file, &record, 1));
    }
    // The temporary string lives until the full expression ends, so its data outlasts the write.
    // With `extra` 0 this is a write of no bytes, which must succeed too.
    ASSERT_TRUE(file.Write(std::string(static_cast<std::size_t>(extra), 'x').data(),
                           static_cast<std::size_t>(extra)));
  }

  static DumpRecord NumberedRecord(int k) {
    DumpRecord record{};
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
      // Wraps at 256: record 40 starts at 280 - 256 = 24. Neighbouring records differ by 7 in each
      // byte, but the pattern repeats every 256 records, so tests also compare how many records
      // each read gave.
      record.bytes[i] = static_cast<std::uint8_t>(k * 7 + static_cast<int>(i));
    }
    return record;
  }

  std::filesystem::path directory_;
  std::string name_;
};

// The view points into the header itself and is good only while that header lives.
const std::uint8_t* Bytes(const DumpHeader& header) {
  return reinterpret_cast<const std::uint8_t*>(&header);
}

TEST(DumpHeaderTest, ImageHasTheFieldsAtTheirOffsetsAndZerosElsewhere) {
  const DumpHeader header = MakeDumpHeader({.ecrModel = "ER-3100",
                                            .serialNumber = "SERIAL-NUMBER-TOO-LONG",
                                            .uploadDate = "24.12.1994",
                                            .notesLine1 = "Notes",
                                            .notesLine2 = std::string(45, 'n')});
  std::vector<std::uint8_t> expected(kDumpHeaderSize, 0);
  const std::string signature = "\r\nKavella Data Dump File\r\n\x1A";
  std::copy(signature.begin(), signature.end(), expected.begin());
  // Version 266, low byte first: 010Ah.
  expected[27] = 0x0A;
  expected[28] = 0x01;
  // A field is a length byte, then its text; what the text leaves free stays zero. "ER-3100" at 29
  // gives 7 there, the letters in 30 to 36 and zeros in 37 to 39, and the next field starts at 40.
  auto put = [&](std::size_t offset, const std::string& text) {
    expected[offset] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), expected.begin() + static_cast<long>(offset) + 1);
  };
  put(29, "ER-3100");
  // Cut to the field's ten characters, and the length byte tells the cut length, not the original
  // one.
  put(40, "SERIAL-NUM");
  put(51, "24.12.1994");
  put(62, "Notes");
  // 45 characters cut to 40: the text runs from 104 to 143, the header's last byte.
  put(103, std::string(40, 'n'));
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes(header), Bytes(header) + kDumpHeaderSize), expected);
}

TEST(DumpHeaderTest, CheckLooksAtTheSignatureThenTheVersion) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    DumpHeaderCheck expected;
  };
  // Each row changes one byte of a valid header. The first row changes the length byte of the
  // model, which the check does not look at. Offset 10 holds the capital D of "Data", so case
  // counts.
  const Case cases[] = {
      {"untouched", 29, 7, DumpHeaderCheck::Valid},
      {"first byte", 0, 0x0A, DumpHeaderCheck::Corrupted},
      {"27th byte 00h instead of 1Ah", 26, 0x00, DumpHeaderCheck::Corrupted},
      {"a letter of the name", 10, 'd', DumpHeaderCheck::Corrupted},
      {"version 265", 27, 0x09, DumpHeaderCheck::IncorrectVersion},
      {"version high byte", 28, 0x00, DumpHeaderCheck::IncorrectVersion},
  };
  for (const Case& c : cases) {
    DumpHeader header = MakeDumpHeader({.ecrModel = "A",
                                        .serialNumber = "B",
                                        .uploadDate = "C",
                                        .notesLine1 = "D",
                                        .notesLine2 = "E"});
    reinterpret_cast<std::uint8_t*>(&header)[c.offset] = c.value;
    EXPECT_EQ(CheckDumpHeader(header), c.expected) << c.what;
  }
  // A wrong version leaves the signature good, and the number can still be read: 0109h is 265.
  DumpHeader version265 = MakeDumpHeader({});
  version265.Version = {0x09, 0x01};
  EXPECT_TRUE(HasDumpSignature(version265));
  EXPECT_EQ(DumpVersion(version265), 265);
}

TEST(DumpHeaderTest, LengthBytesAboveTheCapacityAreShownAsTheCapacity) {
  DumpHeader header = MakeDumpHeader({.ecrModel = "0123456789",
                                      .serialNumber = "S",
                                      .uploadDate = "D",
                                      .notesLine1 = std::string(40, 'a'),
                                      .notesLine2 = "x"});
  header.EcrModel.length = 200;
  // One above the capacity of 40, the smallest length that has to be cut.
  header.NotesLine1.length = 41;
  header.NotesLine2.length = 255;
  EXPECT_EQ(header.EcrModel.Get(), "0123456789");
  EXPECT_EQ(header.SerialNumber.Get(), "S");
  EXPECT_EQ(header.NotesLine1.Get(), std::string(40, 'a'));
  // The zeros past the text that the length byte covers are no part of it.
  EXPECT_EQ(header.NotesLine2.Get(), "x");
}

TEST_F(TempDumpFile, HeaderGoesOutAndComesBackWhole) {
  const DumpHeader written = MakeDumpHeader({.ecrModel = "ER-2910",
                                             .serialNumber = "42",
                                             .uploadDate = "1994-01-01",
                                             .notesLine1 = "one",
                                             .notesLine2 = "two"});
  {
    // The handle goes out of scope before the size is taken and the file is opened again.
    host::File file = host::File::Create(name_);
    ASSERT_TRUE(WriteDumpHeader(file, written));
  }
  EXPECT_EQ(std::filesystem::file_size(name_), kDumpHeaderSize);
  host::File file = host::File::OpenRead(name_);
  const std::optional<DumpHeader> read = ReadDumpHeaderBytes(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes(*read), Bytes(*read) + kDumpHeaderSize),
            std::vector<std::uint8_t>(Bytes(written), Bytes(written) + kDumpHeaderSize));
}

TEST_F(TempDumpFile, AHeaderOfFewerThan144BytesIsAReadError) {
  {
    host::File file = host::File::Create(name_);
    const DumpHeader header = MakeDumpHeader({});
    // 143 bytes, one short of a whole header.
    ASSERT_TRUE(file.Write(&header, kDumpHeaderSize - 1));
  }
  host::File file = host::File::OpenRead(name_);
  EXPECT_FALSE(ReadDumpHeaderBytes(file).has_value());
}

TEST_F(TempDumpFile, BodyIsReadInGroupsOf512UntilAnEmptyRead) {
  struct Case {
    int records;
    int extra;
    std::vector<int> reads;
  };
  // A record takes 68 bytes, so 67 extra ones are the longest tail that is still no record. With 1
  // record and 32 extra bytes, 100 bytes follow the header: one record is given and the tail is
  // dropped, in the count taken from the size as well.
  const Case cases[] = {
      {0, 0, {0}},
      {1, 32, {1, 0}},
      {512, 0, {512, 0}},
      {1000, 0, {512, 488, 0}},
      {1025, 67, {512, 512, 1, 0}},
  };
  for (const Case& c : cases) {
    WriteDump(c.records, c.extra);
    EXPECT_EQ(RecordCountOfSize(std::filesystem::file_size(name_)),
              static_cast<std::uint64_t>(c.records));
    host::File file = host::File::OpenRead(name_);
    ASSERT_TRUE(ReadDumpHeaderBytes(file).has_value());
    RecordGroup group{};
    std::vector<int> reads;
    int next = 0;
    // Starts at -1 so that the first read happens; the bound of ten reads ends the loop if the
    // empty read never comes.
    for (int n = -1; n != 0 && reads.size() < 10;) {
      n = ReadRecordGroup(file, group);
      reads.push_back(n);
      for (int i = 0; i < n; ++i, ++next) {
        ASSERT_EQ(group[static_cast<std::size_t>(i)], NumberedRecord(next)) << "record " << next;
      }
    }
    EXPECT_EQ(reads, c.reads) << c.records << " records";
  }
}

TEST_F(TempDumpFile, GroupsAppendAfterTheHeaderInOrder) {
  WriteDump(0);
  std::vector<DumpRecord> records;
  for (int k = 0; k < 3; ++k) records.push_back(NumberedRecord(k));
  {
    host::File file = host::File::OpenReadWrite(name_);
    // The header must stay: writing has to begin at byte 144, behind it.
    ASSERT_TRUE(SeekFirstRecord(file));
    ASSERT_TRUE(WriteRecordGroup(file, records.data(), 2));
    // A group of no records succeeds and adds nothing, as the size below shows: 144 + 3 * 68 =
    // 348.
    ASSERT_TRUE(WriteRecordGroup(file, records.data(), 0));
    ASSERT_TRUE(WriteRecordGroup(file, records.data() + 2, 1));
  }
  ASSERT_EQ(std::filesystem::file_size(name_), kDumpHeaderSize + 3 * kDumpRecordSize);
  host::File file = host::File::OpenRead(name_);
  // The third record starts at 144 + 2 * 68 = 280.
  ASSERT_TRUE(file.Seek(kDumpHeaderSize + 2 * kDumpRecordSize));
  DumpRecord third{};
  ASSERT_EQ(file.Read(&third, sizeof third), 68);
  EXPECT_EQ(third, records[2]);
}

}  // namespace

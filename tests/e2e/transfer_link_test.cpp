// A whole transfer over a real pseudo-terminal with the register simulator at the other end:
// 1000 records go up into a dump file, are read back from it in groups and go down again, and
// what the register stores is what it sent, byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/real_clock.h"
#include "host/seams.h"
#include "host/serial_device.h"
#include "host_doubles/memory_terminal.h"
#include "host_doubles/virtual_clock.h"
#include "link/dump_file.h"
#include "link/link_protocol.h"
#include "link/record_source.h"
#include "link/record_store.h"
#include "serial/serial_port.h"
#include "tests/support/register_simulator.h"

namespace e2e {
namespace {

constexpr std::uint8_t kPort = 1;
constexpr int kRecords = 1000;

DumpRecord RecordNumbered(int k) {
  DumpRecord record{};
  for (std::size_t i = 0; i < record.bytes.size(); ++i) {
    record.bytes[i] = static_cast<std::uint8_t>((k * 131 + static_cast<int>(i) * 17) ^ (k >> 8));
  }
  return record;
}

std::string Body(const std::string& name) {
  host::File file = host::File::OpenRead(name);
  const long long size = file.Size();
  std::string bytes(static_cast<std::size_t>(std::max(size, 0LL)), '\0');
  if (size < 0 || file.Read(bytes.data(), bytes.size()) != size) return "";
  return bytes.size() < kDumpHeaderSize ? "" : bytes.substr(kDumpHeaderSize);
}

class TransferThroughSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kavella-transfer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // The exchange runs on real time; the screen stays in memory.
    host::UseClock(clock_);
    host::UseTerminal(terminal_);
    host::UseSerialPorts(host::SystemSerialPorts());
  }
  void TearDown() override {
    port_.reset();
    host::UseClock(idleClock_);
    std::filesystem::remove_all(directory_);
  }

  std::string PathOf(const char* name) const { return (directory_ / name).string(); }

  static void WriteSource(const std::string& name) {
    host::File file = host::File::Create(name);
    ASSERT_TRUE(
        WriteDumpHeader(file, MakeDumpHeader({.ecrModel = "ER-3100", .serialNumber = "1"})));
    for (int k = 0; k < kRecords; ++k) {
      const DumpRecord record = RecordNumbered(k);
      ASSERT_TRUE(WriteRecordGroup(file, &record, 1));
    }
  }

  // Starts the unpaced simulator and opens COM1 on its line, as the transfer screens do.
  void StartRegister(const std::string& arguments) {
    ASSERT_TRUE(simulator_.Start(arguments));
    port_ = OpenPort(kPort, 256, 256);
    ASSERT_TRUE(port_);
    ASSERT_TRUE(port_->SetLineParams(
        {.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1}));
  }
  // Closes the line and gives the simulator's exit code once it has ended, with its report.
  int FinishRegister(std::string& report) {
    port_->Close();
    return simulator_.Finish(report);
  }

  std::filesystem::path directory_;
  host::RealClock clock_;
  host::VirtualClock screenClock_;
  host::VirtualClock idleClock_;
  host::MemoryTerminal terminal_{screenClock_};
  RegisterSimulator simulator_;
  std::unique_ptr<SerialPort> port_;
};

TEST_F(TransferThroughSimulator, ThousandRecordsGoUpAndComeBackDownByteForByte) {
  const std::string source = PathOf("SOURCE.DMP");
  const std::string uploaded = PathOf("UPLOAD.DMP");
  const std::string returned = PathOf("RETURNED.DMP");
  WriteSource(source);

  // Up: each record is written after the header as it is stored, before its block's ACK.
  StartRegister("--job 996 --file " + source);
  host::File file = host::File::Create(uploaded);
  ASSERT_TRUE(WriteDumpHeader(file, MakeDumpHeader({.ecrModel = "ER-3100", .serialNumber = "1"})));
  ASSERT_TRUE(SeekFirstRecord(file));
  auto group = std::make_unique<RecordGroup>();
  RecordStore recordStore(file, uploaded);
  // The records the file grows by with each write, as seen after each step of the store.
  std::vector<std::size_t> written;
  long long seen = kDumpHeaderSize;
  const auto noteWrite = [&](bool ok) {
    const long long size = file.Size();
    if (size != seen) written.push_back(static_cast<std::size_t>(size - seen) / kDumpRecordSize);
    seen = size;
    return ok;
  };
  const ReceiveOperations store{
      [] {},
      [](std::uint32_t) {},
      [&](const DumpRecord& record) { return noteWrite(recordStore.Store(record)); },
      [&] { return noteWrite(recordStore.Finish()); },
      [] { return false; },
      [] {},
  };
  EXPECT_EQ(ReceiveDump(*port_, store).outcome, LinkOutcome::Completed);
  ASSERT_TRUE(file.Close());
  std::string report;
  EXPECT_EQ(FinishRegister(report), 0) << report;
  EXPECT_EQ(written, std::vector<std::size_t>(kRecords, 1));
  EXPECT_EQ(std::filesystem::file_size(uploaded), kDumpHeaderSize + kRecords * kDumpRecordSize);
  EXPECT_EQ(Body(uploaded), Body(source));

  // Down: the file is read ahead in groups of 512 until a read brings nothing.
  StartRegister("--job 998 --out " + returned);
  file = host::File::OpenRead(uploaded);
  const std::optional<DumpHeader> header = ReadDumpHeaderBytes(file);
  ASSERT_TRUE(header.has_value());
  ASSERT_TRUE(HasDumpSignature(*header));
  RecordSource recordSource(file, *group, uploaded);
  std::vector<int> reads;
  const SendOperations reader{
      [] {},
      [](std::uint32_t) {},
      [&] {
        const NextRecordResult next = recordSource.NextRecord();
        // A call that read leaves the index at 1 (a record given) or 0 (none came).
        if (recordSource.RecordIndex() <= 1) reads.push_back(recordSource.RecordsRead());
        return next;
      },
      [] { return false; },
      [] {},
      [] { return false; },
  };
  EXPECT_EQ(SendDump(*port_, reader).outcome, LinkOutcome::Completed);
  report.clear();
  EXPECT_EQ(FinishRegister(report), 0) << report;
  EXPECT_EQ(reads, (std::vector<int>{512, 488, 0}));
  EXPECT_EQ(Body(returned), Body(source));
  EXPECT_FALSE(recordStore.Trouble());
  EXPECT_FALSE(recordSource.Trouble());
}

// The register's plug pulled in the middle: the exchange ends at once with the time-out of the
// step it was in, and the upload has kept exactly the blocks that came whole and checked.
TEST_F(TransferThroughSimulator, HangUpInTheMiddleEndsTheExchange) {
  const std::string source = PathOf("SOURCE.DMP");
  WriteSource(source);
  StartRegister("--job 996 --hangup-after 300 --file " + source);
  std::vector<DumpRecord> stored;
  const ReceiveOperations store{
      [] {},
      [](std::uint32_t) {},
      [&](const DumpRecord& record) {
        stored.push_back(record);
        return true;
      },
      [] { return true; },
      [] { return false; },
      [] {},
  };
  EXPECT_EQ(ReceiveDump(*port_, store).outcome, LinkOutcome::BlockStartTimeout);
  std::string report;
  FinishRegister(report);
  ASSERT_EQ(stored.size(), 300u) << report;
  for (int k = 0; k < 300; ++k) ASSERT_EQ(stored[k], RecordNumbered(k)) << "record " << k;

  StartRegister("--job 998 --hangup-after 100 --out " + PathOf("RETURNED.DMP"));
  int sent = 0;
  std::uint32_t acknowledged = 0;
  const SendOperations reader{
      [] {},
      [&](std::uint32_t total) { acknowledged = total; },
      [&] {
        NextRecordResult next;
        next.present = true;
        next.record = RecordNumbered(sent++);
        return next;
      },
      [] { return false; },
      [] {},
      [] { return false; },
  };
  EXPECT_EQ(SendDump(*port_, reader).outcome, LinkOutcome::AckTimeout);
  FinishRegister(report);
  // The register acknowledges its 100th block as it hangs up; whether that ACK still reaches
  // the PC, and a 101st block goes out unanswered, is a race of the line's closing.
  EXPECT_TRUE(acknowledged == 99 * kDumpRecordSize || acknowledged == 100 * kDumpRecordSize)
      << acknowledged << "\n"
      << report;
  EXPECT_EQ(static_cast<std::size_t>(sent), acknowledged / kDumpRecordSize + 1);
}

}  // namespace
}  // namespace e2e

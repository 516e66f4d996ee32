// The register simulator, spoken to by hand through the driver: it must talk the link exactly
// as the register does, and say what it did.
#include "tests/support/register_simulator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "host/serial_device.h"
#include "serial/serial_port.h"
#include "tests/serial/port_steps.h"
#include "tests/serial/real_time.h"

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kEot = 0x04;

using Record = std::array<std::uint8_t, 68>;

Record MakeRecord(int first) {
  Record r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(first + 37 * i);
  return r;
}

std::string Hex(std::uint8_t b) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

// STX, sequence, the record in upper-case hex, the two check digits, CR.
std::string Block(char sequence, const Record& r, int checkOffset = 0) {
  std::string body(1, sequence);
  for (std::uint8_t b : r) body += Hex(b);
  unsigned sum = 0;
  for (char c : body) sum += static_cast<std::uint8_t>(c);
  return "\x02" + body + Hex(static_cast<std::uint8_t>(-sum + checkOffset)) + "\r";
}

class RegisterSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseSerialPorts(host::SystemSerialPorts());
    ResetSerialPorts();
  }
  void TearDown() override { ResetSerialPorts(); }

  // Starts the simulator and opens COM1 on its line.
  void Start(const std::string& arguments) {
    ASSERT_TRUE(simulator_.Start(arguments));
    OpenOnLine();
  }
  // The report it prints when it ends, and its exit code.
  int Finish(std::string& report) {
    ClosePort(1);
    return simulator_.Finish(report);
  }
  std::string Receive(std::uint16_t count) {
    if (!Eventually([&] { return BytesInBuffer(1, 'I') >= count; })) return "";
    return Take(count);
  }

  RegisterSimulator simulator_;
};

TEST_F(RegisterSimulatorTest, Job998AnswersAndStoresGoodBlocks) {
  char out[] = "/tmp/kavella-sim-out-XXXXXX";
  close(mkstemp(out));
  Start(std::string("--job 998 --out ") + out);
  PutString(1, "0296\x05");
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  PutString(1, Block('0', MakeRecord(1)));
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  PutString(1, Block('1', MakeRecord(2), 1));  // check digits one off
  EXPECT_EQ(Receive(1), std::string(1, kNak));
  std::string lower = Block('1', MakeRecord(2));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
  PutString(1, lower);
  EXPECT_EQ(Receive(1), std::string(1, kNak));
  PutString(1, Block('1', MakeRecord(2)));
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  PutByte(1, kEot);

  std::string report;
  EXPECT_EQ(Finish(report), 0) << report;
  EXPECT_NE(report.find("result: completed\n"), std::string::npos) << report;
  EXPECT_NE(report.find("records received: 2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("naks sent: 2\n"), std::string::npos) << report;

  std::ifstream file(out, std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  unlink(out);
  ASSERT_EQ(dump.size(), 144u + 2 * 68);
  EXPECT_EQ(dump.substr(0, 29), std::string("\r\nKavella Data Dump File\r\n\x1a\x0a\x01"));
  const Record first = MakeRecord(1);
  const Record second = MakeRecord(2);
  EXPECT_EQ(dump.substr(144, 68), std::string(first.begin(), first.end()));
  EXPECT_EQ(dump.substr(212, 68), std::string(second.begin(), second.end()));
}

TEST_F(RegisterSimulatorTest, Job996SendsBlocksAndRepeatsOnNak) {
  Start("--job 996 --records 12 --bad-check 2");
  EXPECT_EQ(Receive(5), "0296\x05");
  PutByte(1, kAck);
  std::string sequence;
  int naks = 0;
  for (;;) {
    const std::string start = Receive(1);
    ASSERT_EQ(start.size(), 1u);
    if (start[0] == kEot) break;
    const std::string block = start + Receive(140);
    ASSERT_EQ(block.size(), 141u);
    ASSERT_EQ(block[0], 0x02);
    ASSERT_EQ(block[140], '\r');
    Record r{};
    for (std::size_t i = 0; i < r.size(); ++i) {
      r[i] = static_cast<std::uint8_t>(std::stoi(block.substr(2 + 2 * i, 2), nullptr, 16));
    }
    if (block == Block(block[1], r)) {
      sequence.push_back(block[1]);
      PutByte(1, kAck);
    } else {
      ++naks;
      PutByte(1, kNak);
    }
  }
  EXPECT_EQ(sequence, "012345678901");
  EXPECT_EQ(naks, 1);
  std::string report;
  EXPECT_EQ(Finish(report), 0) << report;
  EXPECT_NE(report.find("records sent: 12\nblocks sent: 13\nnaks received: 1\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("fault: wrong check digits on block 2 (first send)"), std::string::npos)
      << report;
}

// SIGTERM, SIGINT or SIGHUP in the middle of any job, wherever the register waits (for the
// PC's answer, for a block, out a stall), ends it at once with its report, as it ends the auto
// job's run. The register's time-outs are a minute, so only the signal can end the job soon.
TEST_F(RegisterSimulatorTest, AStopSignalEndsAnyJobAtOnceWithItsReport) {
  const struct {
    const char* what;
    std::string arguments;
    int signal;
    std::string lines;  // that the report holds
  } rows[] = {
      {"996 waiting for the answer to its header block", "--job 996", SIGTERM,
       "result: stopped by SIGTERM\nrecords sent: 0\n"},
      {"996 stalled after a block", "--job 996 --stall-after 1 --stall-partial", SIGINT,
       "result: stopped by SIGINT\nrecords sent: 1\n"},
      {"998 waiting for a block", "--job 998", SIGHUP,
       "result: stopped by SIGHUP\nrecords received: 0\n"},
      {"auto, 996 stalled after a block", "--job auto --stall-after 1 --stall-partial", SIGTERM,
       "result: stopped by SIGTERM\nrecords sent: 1\n"},
      {"a replayed upload waiting for the answer to its header block",
       "--replay " KAVELLA_SOURCE_DIR "/tests/traces/upload.trace", SIGTERM,
       "result: stopped by SIGTERM\nbursts sent: 1 of "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Start(row.arguments + " --answer-timeout 60 --reply-timeout 60");
    if (row.arguments.find("998") != std::string::npos) {
      PutString(1, "0296\x05");
    } else {
      EXPECT_EQ(Receive(5), "0296\x05");
    }
    if (row.arguments.find("--stall-after") != std::string::npos) {
      PutByte(1, kAck);
      EXPECT_EQ(Receive(141).size(), 141u);
      PutByte(1, kAck);
      // Half of the next block comes as the register stalls.
      EXPECT_EQ(Receive(70).size(), 70u);
    } else if (row.arguments.find("998") != std::string::npos) {
      EXPECT_EQ(Receive(1), std::string(1, kAck));
    }
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(simulator_.Signal(row.signal));
    std::string report;
    EXPECT_EQ(simulator_.Finish(report), 1) << report;
    std::cout << "[ measured ] " << row.what << ": signal to exit "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - sent)
                     .count()
              << " ms\n";
    ClosePort(1);
    EXPECT_NE(report.find(row.lines), std::string::npos) << report;
  }
}

}  // namespace

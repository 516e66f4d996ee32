// The register simulator, spoken to by hand through the driver: it must talk the link exactly
// as the register does, and say what it did.
#include "tests/support/register_simulator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// A block of a payload of any length behind any start code, its check digits right.
std::string PayloadBlock(char sequence, std::string_view payload, char start = 0x02) {
  std::string body(1, sequence);
  for (char b : payload) body += Hex(static_cast<std::uint8_t>(b));
  unsigned sum = 0;
  for (char c : body) sum += static_cast<std::uint8_t>(c);
  return start + body + Hex(static_cast<std::uint8_t>(-sum)) + "\r";
}

std::string Bytes(const Record& r) { return std::string(r.begin(), r.end()); }

class RegisterSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { host::UseSerialPorts(host::SystemSerialPorts()); }
  void TearDown() override { port.reset(); }

  // Starts the simulator and opens COM1 on its line.
  void Start(const std::string& arguments) {
    ASSERT_TRUE(simulator_.Start(arguments));
    OpenOnLine(port);
  }
  // The report it prints when it ends, and its exit code.
  int Finish(std::string& report) {
    port->Close();
    return simulator_.Finish(report);
  }
  std::string Receive(std::uint16_t count) {
    if (!Eventually([&] { return port->BytesInBuffer(Ring::Receive) >= count; })) return "";
    return Take(*port, count);
  }

  RegisterSimulator simulator_;
  std::unique_ptr<SerialPort> port;  // COM1, on the simulator's line
};

TEST_F(RegisterSimulatorTest, Job998AnswersAndStoresGoodBlocks) {
  char out[] = "/tmp/kavella-sim-out-XXXXXX";
  close(mkstemp(out));
  Start(std::string("--job 998 --out ") + out);
  port->PutString("0296\x05");
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  port->PutString(Block('0', MakeRecord(1)));
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  port->PutString(Block('1', MakeRecord(2), 1));  // check digits one off
  EXPECT_EQ(Receive(1), std::string(1, kNak));
  std::string lower = Block('1', MakeRecord(2));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
  port->PutString(lower);
  EXPECT_EQ(Receive(1), std::string(1, kNak));
  port->PutString(Block('1', MakeRecord(2)));
  EXPECT_EQ(Receive(1), std::string(1, kAck));
  port->PutByte(kEot);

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
  port->PutByte(kAck);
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
      port->PutByte(kAck);
    } else {
      ++naks;
      port->PutByte(kNak);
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
      port->PutString("0296\x05");
    } else {
      EXPECT_EQ(Receive(5), "0296\x05");
    }
    if (row.arguments.find("--stall-after") != std::string::npos) {
      port->PutByte(kAck);
      EXPECT_EQ(Receive(141).size(), 141u);
      port->PutByte(kAck);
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
    port->Close();
    EXPECT_NE(report.find(row.lines), std::string::npos) << report;
  }
}

const std::string kHeader = "0296\x05";
const std::string kAckByte(1, kAck);
const std::string kEotByte(1, kEot);

// `bytes` as a register that keys 7 data bits with this parity sends them to a PC set to 8
// data bits: the parity bit in bit 7.
std::string WithParity(const std::string& bytes, char parity) {
  std::string framed;
  for (const char c : bytes) {
    const unsigned low = static_cast<unsigned char>(c) & 0x7Fu;
    const bool oddBits = std::popcount(low) % 2 == 1;
    const bool bit7 = parity == 'M' || (parity == 'E' ? oddBits : !oddBits);
    framed.push_back(static_cast<char>(low | (bit7 ? 0x80u : 0u)));
  }
  return framed;
}

// One step of the PC's side: what it sends, then what it must receive.
struct WireStep {
  std::string send;
  std::string expect;
};

struct WireRow {
  const char* what;
  std::string arguments;  // the job and its faults
  std::vector<WireStep> steps;
  std::vector<std::string> reportHolds;
  int exitCode = 0;
  bool lineGoes = false;  // the register pulls the plug after the last step
};

std::vector<WireRow> WireRows(const std::string& file) {
  const std::string upload = "--job 996 --file " + file + " ";
  const Record r1 = MakeRecord(1), r2 = MakeRecord(2), r3 = MakeRecord(3);
  const std::string b1 = Block('0', r1), b2 = Block('1', r2), b3 = Block('2', r3);
  const std::string a = kAckByte;
  // The PC's side of an upload of the three records, every block answered with ACK.
  const std::vector<WireStep> plain = {{"", kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, kEotByte}};
  const auto framed = [&](char parity) {
    std::vector<WireStep> steps;
    // The PC sends its ACK with bit 7 set: the register reads only the low 7 bits.
    for (const WireStep& step : plain) {
      steps.push_back({step.send.empty() ? "" : "\x86", WithParity(step.expect, parity)});
    }
    return steps;
  };
  return {
      {"a glitch before the header block",
       upload + "--before-header CR,LF",
       {{"", "\r\n" + kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, kEotByte}},
       {"fault: bytes CR,LF before the header block (--before-header)"}},
      {"a second EOT and a byte behind the EOT",
       upload + "--after-eot EOT,FF",
       {{"", kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, "\x04\x04\xFF"}},
       {"fault: bytes EOT,FF right behind the EOT (--after-eot)"}},
      {"the header block again behind the EOT",
       upload + "--after-eot header",
       {{"", kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, kEotByte + kHeader}},
       {"result: completed\n"}},
      {"block 1 right behind the header block",
       upload + "--first-block-early",
       {{"", kHeader + b1}, {a + a, b2}, {a, b3}, {a, kEotByte}},
       {"records sent: 3\nblocks sent: 3\n", "fault: block 1 sent right behind the header"}},
      {"EOT right behind the last block",
       upload + "--eot-early",
       {{"", kHeader}, {a, b1}, {a, b2}, {a, b3 + kEotByte}, {a, ""}},
       {"records sent: 3\n", "fault: EOT sent right behind the last block"}},
      {"every block without waiting for its answer",
       upload + "--no-ack-wait",
       {{"", kHeader}, {a, b1 + b2 + b3 + kEotByte}, {a + a + a, ""}},
       {"records sent: 3\n", "fault: blocks sent without waiting for their answers"}},
      // Pieces of 32 bytes: the last piece of the stream, not full, still goes.
      {"every block at once in pieces",
       upload + "--no-ack-wait --pieces 32",
       {{"", kHeader}, {a, b1 + b2 + b3 + kEotByte}, {a + a + a, ""}},
       {"records sent: 3\n", "fault: the register's bytes delivered in pieces of 32 (--pieces)"}},
      {"the header block again when unanswered",
       upload + "--resend-after 100",
       {{"", kHeader}, {"", kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, kEotByte}},
       {"fault: header block sent again: no answer within 100 ms (--resend-after)"}},
      {"the header block's ACK unheard",
       upload + "--unheard-ack 0 --resend-after 100",
       {{"", kHeader}, {a, kHeader}, {a, b1}, {a, b2}, {a, b3}, {a, kEotByte}},
       {"fault: the first ACK of the header block not heard, the header block sent again after "
        "100 ms (--unheard-ack)"}},
      {"a stray EOT a while before a block",
       upload + "--stray-eot 2 --stray-eot-pause 100",
       {{"", kHeader}, {a, b1}, {a, kEotByte + b2}, {a, b3}, {a, kEotByte}},
       {"fault: EOT sent 100 ms before block 2 (--stray-eot, --stray-eot-pause)"}},
      {"one sequence character for every block",
       upload + "--fixed-sequence 0",
       {{"", kHeader}, {a, b1}, {a, Block('0', r2)}, {a, Block('0', r3)}, {a, kEotByte}},
       {"fault: sequence character \"0\" on every block (--fixed-sequence)"}},
      {"another start code",
       upload + "--start-code X",
       {{"", kHeader},
        {a, PayloadBlock('0', Bytes(r1), 'X')},
        {a, PayloadBlock('1', Bytes(r2), 'X')},
        {a, PayloadBlock('2', Bytes(r3), 'X')},
        {a, kEotByte}},
       {"fault: start code \"X\" in place of STX (--start-code)"}},
      // The block after the gap keeps its place in the numbering.
      {"a block skipped",
       upload + "--skip-block 2",
       {{"", kHeader}, {a, b1}, {a, b3}, {a, kEotByte}},
       {"records sent: 2\n", "fault: block 2 not sent (--skip-block)"}},
      {"records of 64 bytes",
       upload + "--record-size 64",
       {{"", kHeader},
        {a, PayloadBlock('0', Bytes(r1).substr(0, 64))},
        {a, PayloadBlock('1', Bytes(r2).substr(0, 64))},
        {a, PayloadBlock('2', Bytes(r3).substr(0, 64))},
        {a, kEotByte}},
       {"fault: 64-byte records in the blocks (--record-size)"}},
      {"records of 72 bytes",
       upload + "--record-size 72",
       {{"", kHeader},
        {a, PayloadBlock('0', Bytes(r1) + std::string(4, '\0'))},
        {a, PayloadBlock('1', Bytes(r2) + std::string(4, '\0'))},
        {a, PayloadBlock('2', Bytes(r3) + std::string(4, '\0'))},
        {a, kEotByte}},
       {"fault: 72-byte records in the blocks (--record-size)"}},
      {"even parity in bit 7", upload + "--bit7-parity E", framed('E'), {"result: completed\n"}},
      {"odd parity in bit 7", upload + "--bit7-parity O", framed('O'), {"result: completed\n"}},
      {"mark parity in bit 7",
       upload + "--bit7-parity M",
       framed('M'),
       {"fault: mark parity in bit 7 of the register's bytes, bit 7 of the PC's dropped"}},
      {"a line that echoes an upload",
       upload + "--echo",
       {{"", kHeader}, {a, a + b1}, {a, a + b2}, {a, a + b3}, {a, a + kEotByte}},
       {"records sent: 3\n", "fault: the line echoes the PC's bytes (--echo)"}},

      {"noise before an ACK",
       "--job 998 --noise-before-ack 2",
       {{kHeader, a}, {b1, a}, {b2, "\x5A" + a}, {b3, a}, {kEotByte, ""}},
       {"records received: 3\n", "fault: noise byte 5Ah before the ACK of block 2"}},
      // A copy of the block just taken: kept again, or refused by a register that checks the
      // numbering.
      {"a copy kept whatever its sequence character",
       "--job 998 --any-sequence",
       {{kHeader, a}, {b1, a}, {b1, a}, {kEotByte, ""}},
       {"records received: 2\n"}},
      {"a copy refused for its sequence character",
       "--job 998",
       {{kHeader, a}, {b1, a}, {b1, std::string(1, kNak)}, {kEotByte, ""}},
       {"records received: 1\n", "remark: block 2: wrong sequence character"}},
      {"a line that echoes, no register on it",
       "--job 998 --echo --mute",
       {{kHeader, kHeader}},
       {"fault: the line echoes the PC's bytes (--echo)", "fault: header block not answered"},
       1},
      // The register's ACK 06h with odd parity: 86h.
      {"odd parity in bit 7 of the register's answer",
       "--job 998 --bit7-parity O",
       {{kHeader, "\x86"}, {b1, "\x86"}, {kEotByte, ""}},
       {"records received: 1\n"}},
      {"the plug pulled at the header block",
       "--job 998 --hangup-at-header",
       {{kHeader, ""}},
       {"result: hung up at the header block\n",
        "fault: line closed at the header block, unanswered (--hangup-at-header)"},
       1,
       true},
      {"the plug pulled once the EOT has come",
       "--job 998 --hangup-after 1 --hangup-delay 5000",
       {{kHeader, a}, {b1, a}, {kEotByte, ""}},
       {"result: completed\n",
        "fault: line closed after 1 block, once the PC's EOT had come (--hangup-after)"}},
  };
}

// Each of the register's habits puts on the wire what its option says, and the report names it.
TEST_F(RegisterSimulatorTest, EachHabitPutsOnTheWireWhatItsOptionSays) {
  char file[] = "/tmp/kavella-sim-records-XXXXXX";
  close(mkstemp(file));
  {
    std::ofstream dump(file, std::ios::binary);
    dump << std::string(144, '\0') << Bytes(MakeRecord(1)) << Bytes(MakeRecord(2))
         << Bytes(MakeRecord(3));
  }
  for (const WireRow& row : WireRows(file)) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(simulator_.Start(row.arguments +
                                 " --start-delay 10 --answer-timeout 60 --reply-timeout 60"));
    // Room for a whole upload that comes without waiting for answers.
    OpenOnLine(port, 2048);
    int step = 0;
    for (const WireStep& s : row.steps) {
      port->PutString(s.send);
      EXPECT_EQ(Receive(static_cast<std::uint16_t>(s.expect.size())), s.expect)
          << "step " << step++;
    }
    if (row.lineGoes) {
      EXPECT_TRUE(Eventually([&] { return port->DeviceGone(); }));
    }
    std::string report;
    EXPECT_EQ(Finish(report), row.exitCode) << report;
    for (const std::string& line : row.reportHolds) {
      EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
  }
  unlink(file);
}

// At another speed no byte of the register's reads as one of the link's, with bit 7 or
// without, and the PC's answer reaches the register garbled.
TEST_F(RegisterSimulatorTest, AnotherSpeedGarblesEveryByteBothWays) {
  Start("--job 996 --wrong-speed");
  const std::string header = Receive(5);
  ASSERT_EQ(header.size(), 5u);
  constexpr std::string_view linkBytes(
      "\x02\x04\x05\x06\x0D\x15"
      "0123456789ABCDEF",
      22);
  for (const char c : header) {
    EXPECT_EQ(linkBytes.find(c), std::string::npos) << Hex(static_cast<std::uint8_t>(c));
    EXPECT_EQ(linkBytes.find(static_cast<char>(c & 0x7F)), std::string::npos)
        << Hex(static_cast<std::uint8_t>(c));
  }
  port->PutByte(kAck);
  std::string report;
  EXPECT_EQ(Finish(report), 1) << report;
  EXPECT_NE(report.find("result: the header block was answered with byte"), std::string::npos)
      << report;
  EXPECT_NE(report.find("fault: the register's bytes garbled as at another speed"),
            std::string::npos)
      << report;
}

// What --help lists, the manual page describes, and every line of it fits 80 columns.
TEST(RegisterSimulatorHelp, ListsWhatTheManualPageDescribesInEightyColumns) {
  FILE* help = popen(KAVELLA_BUILD_DIR "/kavella-sim --help", "r");
  ASSERT_NE(help, nullptr);
  std::string text;
  char chunk[512];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, help)) > 0;) text.append(chunk, n);
  EXPECT_EQ(pclose(help), 0);
  std::ifstream page(KAVELLA_SOURCE_DIR "/man/kavella-sim.1");
  std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(manual.empty());

  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  }
  // The option names that follow a "--": lower-case letters and digits, words joined by "-".
  const auto options = [](const std::string& from) {
    std::set<std::string> names;
    for (std::size_t at = from.find("--"); at != std::string::npos; at = from.find("--", at + 2)) {
      std::size_t end = at + 2;
      while (end < from.size() &&
             (std::islower(static_cast<unsigned char>(from[end])) ||
              std::isdigit(static_cast<unsigned char>(from[end])) || from[end] == '-')) {
        ++end;
      }
      std::string name = from.substr(at + 2, end - at - 2);
      while (!name.empty() && name.back() == '-') name.pop_back();
      if (!name.empty() && name.front() != '-') names.insert(name);
      at = end - 2;
    }
    return names;
  };
  // The manual page writes each "-" as "\-".
  for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
  const std::set<std::string> inManual = options(manual);
  const std::set<std::string> inHelp = options(text);
  for (const std::string& name : inHelp) {
    EXPECT_EQ(inManual.count(name), 1u) << "--" << name << " is not in the manual page";
  }
  for (const std::string& name : inManual) {
    EXPECT_EQ(inHelp.count(name), 1u) << "--" << name << " is not in --help";
  }
}

}  // namespace

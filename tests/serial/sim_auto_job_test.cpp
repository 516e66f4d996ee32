// The register simulator's auto job, spoken to by hand through the driver: one run serves one
// job for every opening of the line, whichever the PC asks for, as the demo needs it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/serial_device.h"
#include "serial/serial_port.h"
#include "tests/serial/port_steps.h"
#include "tests/serial/real_time.h"
#include "tests/support/register_simulator.h"

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kEot = 0x04;
const std::string kHeader = "0296\x05";

// The two check digits over a block's sequence character and payload digits.
std::string CheckDigits(const std::string& body) {
  static const char digits[] = "0123456789ABCDEF";
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  const unsigned check = (0x100 - sum % 0x100) % 0x100;
  return {digits[check >> 4], digits[check & 15]};
}

class SimAutoJobTest : public ::testing::Test {
 protected:
  void SetUp() override { host::UseSerialPorts(host::SystemSerialPorts()); }
  void TearDown() override { port.reset(); }

  std::string Receive(std::uint16_t count) {
    if (!Eventually([&] { return port->BytesInBuffer(Ring::Receive) >= count; })) return "";
    return Take(*port, count);
  }

  // The PC's side of an upload once the offer has come: ACK, then every block acknowledged
  // until EOT. Gives the payloads (136 hex digits each) in the order they came.
  std::vector<std::string> TakeUpload() {
    port->PutByte(kAck);
    std::vector<std::string> payloads;
    for (;;) {
      const std::string start = Receive(1);
      if (start.empty() || start[0] == kEot) break;
      const std::string block = start + Receive(140);
      EXPECT_EQ(block.size(), 141u);
      if (block.size() != 141u) break;
      EXPECT_EQ(block.substr(138, 2), CheckDigits(block.substr(1, 137)));
      payloads.push_back(block.substr(2, 136));
      port->PutByte(kAck);
    }
    return payloads;
  }

  // The PC's side of a download: the stale offer thrown away, its header block, then one
  // block for each payload, each acknowledged, and EOT.
  void GiveDownload(const std::vector<std::string>& payloads) {
    ASSERT_EQ(Receive(5), kHeader);  // the register's offer, which the PC's download discards
    port->PutString(kHeader);
    ASSERT_EQ(Receive(1), std::string(1, kAck));
    for (std::size_t i = 0; i < payloads.size(); ++i) {
      const std::string body = static_cast<char>('0' + i % 10) + payloads[i];
      port->PutString("\x02" + body + CheckDigits(body) + "\r");
      ASSERT_EQ(Receive(1), std::string(1, kAck)) << "block " << i + 1;
    }
    port->PutByte(kEot);
  }

  // Lets go of the line and waits until the register has seen it and reported the session.
  void LetGo(const std::string& sessionLine) {
    port->Close();
    ASSERT_TRUE(simulator_.AwaitLine(sessionLine)) << sessionLine;
  }

  int Finish(std::string& report) {
    port->Close();
    return simulator_.Finish(report);
  }

  RegisterSimulator simulator_;
  std::unique_ptr<SerialPort> port;  // COM1, on the simulator's line
};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

TEST_F(SimAutoJobTest, AnUploadThenADownloadInOneRunGiveTheRecordsBackByteForByte) {
  char out[] = "/tmp/kavella-sim-auto-XXXXXX";
  close(mkstemp(out));
  ASSERT_TRUE(simulator_.Start(std::string("--job auto --records 12 --sessions 2 ") +
                               "--idle-timeout 10 --out " + out));

  OpenOnLine(port);
  ASSERT_EQ(Receive(5), kHeader);
  const std::vector<std::string> uploaded = TakeUpload();
  ASSERT_EQ(uploaded.size(), 12u);
  LetGo("session 1: job 996");

  OpenOnLine(port);
  GiveDownload(uploaded);
  std::string report;
  EXPECT_EQ(Finish(report), 0) << report;

  EXPECT_NE(report.find("session 1: job 996\njob: 996\nresult: completed\nrecords sent: 12\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("session 2: job 998\njob: 998\nresult: completed\nrecords received: 12\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("same as the records it sends: yes\n"), std::string::npos) << report;
  EXPECT_NE(report.find("run ended: after 2 sessions\nsessions: 2\nuploads completed: 1 of 1\n"
                        "downloads completed: 1 of 1\n"),
            std::string::npos)
      << report;

  std::ifstream file(out, std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  unlink(out);
  ASSERT_EQ(dump.size(), 144u + 12 * 68);
  for (std::size_t i = 0; i < uploaded.size(); ++i) {
    EXPECT_EQ(Hex(dump.substr(144 + 68 * i, 68)), uploaded[i]) << "record " << i + 1;
  }
}

// A PC that opens the line and lets go of it without a job; the register then serves the
// next opening as before.
struct NoJobCase {
  const char* name;
  std::string pcSends;   // the PC's answer to the offer, if any
  std::string reply;     // what the register answers to it
  const char* reported;  // the session's report
};

TEST_F(SimAutoJobTest, ALineOpenedAndClosedWithoutAJobLeavesTheRegisterReady) {
  const NoJobCase cases[] = {
      {.name = "closed after the offer came",
       .pcSends = "",
       .reply = "",
       .reported = "session 1: no job (the PC closed the line)\nsession 2: job 996\n"},
      {.name = "a wrong header block",
       .pcSends = "0297\x05",
       .reply = std::string(1, kNak),
       .reported = "session 1: no job (the PC closed the line)\nfaults: none\n"
                   "remark: a wrong header block came and was answered with NAK\n"},
      {.name = "the offer refused with NAK",
       .pcSends = std::string(1, kNak),
       .reply = "",
       .reported = "session 1: no job (the PC closed the line)\nfaults: none\n"
                   "remark: the PC answered the header block with NAK\n"},
  };
  for (const NoJobCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterSimulator simulator;
    ASSERT_TRUE(simulator.Start("--job auto --records 3 --sessions 2 --idle-timeout 10"));
    OpenOnLine(port);
    ASSERT_EQ(Receive(5), kHeader);
    port->PutString(c.pcSends);
    EXPECT_EQ(Receive(static_cast<std::uint16_t>(c.reply.size())), c.reply);
    port->Close();
    ASSERT_TRUE(simulator.AwaitLine("session 1: no job"));

    OpenOnLine(port);
    ASSERT_EQ(Receive(5), kHeader);
    EXPECT_EQ(TakeUpload().size(), 3u);
    port->Close();
    std::string report;
    EXPECT_EQ(simulator.Finish(report), 0) << report;
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    EXPECT_NE(report.find("session 2: job 996\njob: 996\nresult: completed\nrecords sent: 3\n"),
              std::string::npos)
        << report;
  }
}

}  // namespace

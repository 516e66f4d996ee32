// The scripted register that the protocol tests talk to: its timing, its turns and what it
// records, seen through the driver.
#include "host_doubles/loopback_serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/serial_device.h"
#include "host_doubles/virtual_clock.h"
#include "serial/serial_port.h"
#include "tests/serial/port_steps.h"

namespace {

class LoopbackSerialTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenOnLine(port); }

  // Advances virtual time 1 ms at a time (as the protocol's waits do) until `count` bytes
  // are in the receive ring; gives the time it took, or -1 past `limit`.
  long WaitFor(std::uint16_t count, std::uint64_t limit = 10000) {
    const std::uint64_t start = clock.NowMs();
    while (port->BytesInBuffer(Ring::Receive) < count) {
      if (clock.NowMs() - start >= limit) return -1;
      clock.DelayMs(1);
    }
    return static_cast<long>(clock.NowMs() - start);
  }

  host::VirtualClock clock;
  host::LoopbackSerial reg{clock};
  std::unique_ptr<SerialPort> port;
};

TEST_F(LoopbackSerialTest, TurnsAnswerWhatThePcSends) {
  reg.SendAt(100, "0296\x05");
  reg.Answer(1, "BLOCK1");
  reg.Answer(1, "\x04", 20);
  EXPECT_EQ(WaitFor(5), 100);
  EXPECT_EQ(Take(*port, 5), "0296\x05");
  clock.AdvanceTo(150);
  port->PutByte(0x06);
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 6);
  EXPECT_EQ(Take(*port, 6), "BLOCK1");
  port->PutByte(0x06);
  EXPECT_EQ(WaitFor(1), 20);
  EXPECT_EQ(port->GetByte(), 0x04);
  EXPECT_EQ(reg.TurnsLeft(), 0u);
  EXPECT_EQ(reg.Heard(), "\x06\x06");
  ASSERT_EQ(reg.HeardLog().size(), 2u);
  EXPECT_EQ(reg.HeardLog()[0].at, 150u);
  EXPECT_EQ(reg.HeardLog()[1].at, 150u);
}

TEST_F(LoopbackSerialTest, TurnCountsBytesAfterTheEarlierTurns) {
  std::vector<std::uint8_t> seen;
  reg.OnByte([&](std::uint8_t b) { seen.push_back(b); });
  reg.Answer(5, "\x06", 3);
  reg.Answer(0, "!");  // right after the turn before it
  reg.Answer(3, "\x15");
  port->PutString("0296\x05");
  EXPECT_EQ(WaitFor(2), 3);
  EXPECT_EQ(Take(*port, 2), "\x06!");
  port->PutString("ab");
  EXPECT_EQ(WaitFor(1, 50), -1);
  port->PutByte('c');
  EXPECT_EQ(port->GetByte(), 0x15);
  EXPECT_EQ(std::string(seen.begin(), seen.end()),
            "0296\x05"
            "abc");
}

TEST_F(LoopbackSerialTest, PacedLineTakesACharacterTimeEachWay) {
  reg.PaceBytes(2);
  reg.Answer(3, "ok");
  reg.Send("xyz");
  EXPECT_EQ(WaitFor(1), 2);
  EXPECT_EQ(WaitFor(3), 4);
  EXPECT_EQ(Take(*port, 3), "xyz");
  port->PutString("abc");  // at t=6, heard at 8, 10 and 12; the answer arrives at 14 and 16
  EXPECT_EQ(WaitFor(2), 10);
  EXPECT_EQ(Take(*port, 2), "ok");
  ASSERT_EQ(reg.HeardLog().size(), 3u);
  EXPECT_EQ(reg.HeardLog()[0].at, 8u);
  EXPECT_EQ(reg.HeardLog()[2].at, 12u);
}

TEST_F(LoopbackSerialTest, MachineGoingFirstCutsTheDeviceOff) {
  std::unique_ptr<SerialPort> port2;
  {
    host::VirtualClock otherClock;
    host::LoopbackSerial other(otherClock, 2);
    EXPECT_EQ(&host::TheSerialPorts(), &other);
    EXPECT_FALSE(DetectUart(1));
    port2 = OpenPort(2, 256, 256);
    ASSERT_TRUE(port2);
    other.Send("a");
    EXPECT_EQ(port2->BytesInBuffer(Ring::Receive), 1);
  }
  EXPECT_EQ(&host::TheSerialPorts(), &host::SystemSerialPorts());
  EXPECT_TRUE(port2->DeviceGone());
  port2->PutByte('x');
  EXPECT_EQ(port2->GetByte(), 'a');
  port2->Close();
}

}  // namespace

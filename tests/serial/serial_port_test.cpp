// The driver's rings, flags, line parameters and line status on a scripted register.
#include "serial/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "host/seams.h"
#include "host_doubles/loopback_serial.h"
#include "host_doubles/virtual_clock.h"
#include "tests/serial/port_steps.h"

namespace {

// Consecutive byte values starting at first, wrapping after 0xFF, so a lost, repeated or reordered
// byte shows in a comparison. Bytes(3, 254) gives FE, FF, 00, and Bytes(255) followed by Bytes(45,
// 255) is the same run as Bytes(300).
std::string Bytes(int count, int first = 0) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((first + i) & 0xFF));
  return bytes;
}

// A function-local static lives until the program ends, unlike the fixture's clock, which goes
// with its test.
host::VirtualClock& IdleClock() {
  static host::VirtualClock idle;
  return idle;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void TearDown() override {
    port.reset();
    host::UseClock(IdleClock());
  }

  host::VirtualClock clock;
  host::LoopbackSerial reg{clock};
  std::unique_ptr<SerialPort> port;
};

TEST_F(SerialPortTest, PortNumbersOutsideOneToFourAndClosedPortsAreRefused) {
  OpenOnLine(port);
  reg.Send("abc");
  reg.LineErrorsAt(0, LineParity);
  for (std::uint8_t number :
       {std::uint8_t{0}, std::uint8_t{5}, std::uint8_t{2}, std::uint8_t{255}}) {
    SCOPED_TRACE(int(number));
    EXPECT_FALSE(DetectUart(number));
    EXPECT_FALSE(OpenPort(number, 256, 256));
  }
  EXPECT_EQ(reg.Configures(), 1);
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 3);
  port->Close();
  EXPECT_FALSE(reg.IsOpen());
  EXPECT_FALSE(port->SetLineParams(
      {.baud = 9600, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
  port->PutByte('x');
  port->PutString("yz");
  port->FlushBuffers(Rings::Both);
  EXPECT_EQ(port->GetByte(), 0);
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  EXPECT_EQ(port->BytesInBuffer(Ring::Transmit), 0);
  EXPECT_FALSE(port->AwaitBytes(1, 10));
  EXPECT_EQ(port->LastLineStatus(), 0);
  EXPECT_FALSE(port->DeviceGone());
  EXPECT_EQ(port->Trouble(), host::PortTrouble::None);
  port->Close();
  EXPECT_EQ(reg.Heard(), "");
  EXPECT_EQ(reg.Configures(), 1);
  EXPECT_EQ(reg.Closes(), 1);
}

TEST_F(SerialPortTest, OpeningTwiceOrWithoutADeviceFails) {
  EXPECT_TRUE(DetectUart(1));
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  EXPECT_FALSE(OpenPort(1, 256, 256));
  EXPECT_EQ(reg.Opens(), 1);
  port->Close();
  EXPECT_EQ(reg.Closes(), 1);
  port = OpenPort(1, 256, 256);
  EXPECT_TRUE(port);
  port->Close();

  reg.SetHeldElsewhere(true);
  EXPECT_TRUE(DetectUart(1));
  EXPECT_FALSE(OpenPort(1, 256, 256));
  reg.SetUartPresent(false);
  EXPECT_FALSE(DetectUart(1));
  EXPECT_FALSE(OpenPort(1, 256, 256));
}

// The machine's cause for a refused port reaches the driver's callers with the device's name;
// an open port's trouble is the driver's own: none, until its device goes.
TEST_F(SerialPortTest, TheCauseOfATroubledPortIsPassedUp) {
  using host::PortTrouble;
  EXPECT_EQ(PortDeviceName(1), "/dev/ttyS0");
  reg.SetDeviceName("/dev/ttyUSB3");
  EXPECT_EQ(PortDeviceName(1), "/dev/ttyUSB3");
  EXPECT_EQ(PortDeviceName(5), "");
  EXPECT_EQ(OpeningTrouble(5), PortTrouble::None);
  EXPECT_FALSE(OpenPort(2, 256, 256));
  EXPECT_EQ(OpeningTrouble(2), PortTrouble::Missing) << "nothing is wired to COM2";
  for (PortTrouble cause : {PortTrouble::PermissionDenied, PortTrouble::InUse, PortTrouble::Missing,
                            PortTrouble::NoSerialPort}) {
    SCOPED_TRACE(static_cast<int>(cause));
    reg.RefuseWith(cause);
    EXPECT_EQ(DetectUart(1), cause == PortTrouble::InUse);
    EXPECT_FALSE(OpenPort(1, 256, 256));
    EXPECT_EQ(OpeningTrouble(1), cause);
  }
  reg.RefuseWith(PortTrouble::None);
  OpenOnLine(port);
  EXPECT_EQ(OpeningTrouble(1), PortTrouble::None);
  EXPECT_EQ(port->Trouble(), PortTrouble::None);
  reg.PullPlug();
  EXPECT_EQ(port->Trouble(), PortTrouble::Disconnected);
  port->Close();
  EXPECT_EQ(reg.Opens(), 1);
}

// What does not fit the ring waits in the device until the ring has been read: nothing is lost.
TEST_F(SerialPortTest, FullReceiveRingHoldsItsSizeAndLeavesTheRestInTheDevice) {
  OpenOnLine(port);
  reg.Send(Bytes(300));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 256);
  EXPECT_EQ(Take(*port, 256), Bytes(256));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 44);
  EXPECT_EQ(Take(*port, 44), Bytes(300).substr(256));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  // Empty: 0 again and again, and the ring stays empty.
  EXPECT_EQ(port->GetByte(), 0);
  EXPECT_EQ(port->GetByte(), 0);
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  // The ring works on after having been full.
  reg.Send("\x01\x02");
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 2);
  EXPECT_EQ(Take(*port, 3), std::string("\x01\x02\x00", 3));
}

// A full ring reads nothing more from the device, which keeps what comes; only what the device
// itself has no room for is lost (here all 20 bytes come before the driver looks), and that is
// seen as an overrun. What is kept comes in order.
TEST_F(SerialPortTest, AFullRingLosesNothingUnseen) {
  struct Row {
    std::size_t deviceRoom;
    std::uint8_t status;
    int kept;
  };
  for (const Row r : {Row{SIZE_MAX, 0, 20}, Row{20, 0, 20}, Row{8, LineOverrun, 8}}) {
    SCOPED_TRACE(r.deviceRoom);
    reg.HoldAtMost(r.deviceRoom);
    OpenOnLine(port, 4, 4);
    reg.Send(Bytes(20));
    EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 4);
    EXPECT_EQ(port->LastLineStatus(), r.status);
    EXPECT_EQ(Take(*port, 24), Bytes(r.kept) + std::string(24 - r.kept, '\0'));
    port->Close();
  }
}

TEST_F(SerialPortTest, SmallRingKeepsOrderAndCountAcrossTheWrap) {
  OpenOnLine(port, 4, 4);
  // Each step: bytes the register sends, then bytes taken; what a full ring has no room for
  // waits in the device.
  const std::pair<int, int> steps[] = {{3, 0}, {0, 2}, {3, 0}, {2, 0}, {0, 3},
                                       {2, 1}, {0, 2}, {4, 4}, {5, 0}, {1, 4}};
  std::deque<std::uint8_t> expected;
  int sent = 0;
  for (const auto& [send, take] : steps) {
    SCOPED_TRACE(sent);
    const std::string bytes = Bytes(send, sent);
    sent += send;
    reg.Send(bytes);
    for (char c : bytes) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(port->BytesInBuffer(Ring::Receive), std::min<std::size_t>(expected.size(), 4));
    for (int i = 0; i < take; ++i) {
      const std::uint8_t want = expected.empty() ? 0 : expected.front();
      if (!expected.empty()) expected.pop_front();
      EXPECT_EQ(port->GetByte(), want);
    }
    EXPECT_EQ(port->BytesInBuffer(Ring::Receive), std::min<std::size_t>(expected.size(), 4));
  }
}

TEST_F(SerialPortTest, StalledLineFillsTheTransmitRing) {
  OpenOnLine(port);
  reg.StallTransmit(true);
  port->PutString(Bytes(255));
  port->PutString(Bytes(45, 255));
  EXPECT_EQ(port->BytesInBuffer(Ring::Transmit), 256);
  reg.StallTransmit(false);
  EXPECT_EQ(port->BytesInBuffer(Ring::Transmit), 0);
  EXPECT_EQ(reg.Heard(), Bytes(256));
  port->PutString("");
  port->PutString("ok");
  EXPECT_EQ(reg.Heard(), Bytes(256) + "ok");
}

TEST_F(SerialPortTest, FlushEmptiesTheSelectedRings) {
  struct Row {
    Rings rings;
    std::uint16_t in;
    std::uint16_t out;
  };
  const Row rows[] = {{Rings::Receive, 0, 2}, {Rings::Transmit, 3, 0}, {Rings::Both, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.rings));
    OpenOnLine(port);
    reg.StallTransmit(true);
    reg.Send("abc");
    port->PutString("de");
    port->FlushBuffers(r.rings);
    EXPECT_EQ(port->BytesInBuffer(Ring::Receive), r.in);
    EXPECT_EQ(port->BytesInBuffer(Ring::Transmit), r.out);
    reg.StallTransmit(false);
    port->Close();
  }
}

// The line goes to the device as asked; a device that refuses it leaves the port open but
// troubled, with its rings emptied all the same.
TEST_F(SerialPortTest, SetLineParamsProgramsTheDeviceAndEmptiesTheRings) {
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  reg.Send("stale");
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 5);
  reg.SendAt(10, "late");
  EXPECT_TRUE(port->SetLineParams(
      {.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1}));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  EXPECT_EQ(reg.Settings().baud, 9600);
  EXPECT_EQ(reg.Settings().dataBits, 7);
  EXPECT_EQ(reg.Settings().parity, host::Parity::Odd);
  EXPECT_EQ(reg.Settings().stopBits, 1);
  clock.DelayMs(10);
  EXPECT_EQ(Take(*port, 4), "late");

  EXPECT_TRUE(port->SetLineParams(
      {.baud = 2400, .dataBits = 8, .parity = host::Parity::Even, .stopBits = 2}));
  EXPECT_EQ(reg.Settings().baud, 2400);
  EXPECT_EQ(reg.Settings().parity, host::Parity::Even);
  EXPECT_EQ(reg.Settings().stopBits, 2);
  EXPECT_EQ(port->Trouble(), host::PortTrouble::None);

  reg.RefuseSettings(true);
  reg.Send("stale");
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 5);
  port->PutString("out");
  reg.StallTransmit(true);
  port->PutString("held");
  EXPECT_FALSE(port->SetLineParams(
      {.baud = 1200, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
  EXPECT_EQ(port->Trouble(), host::PortTrouble::SettingsRefused);
  EXPECT_EQ(port->BytesInBuffer(Ring::Transmit), 0);
  reg.StallTransmit(false);
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  EXPECT_EQ(reg.Heard(), "out");
  reg.RefuseSettings(false);
  EXPECT_TRUE(port->SetLineParams(
      {.baud = 1200, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
  EXPECT_EQ(port->Trouble(), host::PortTrouble::None);
}

// A port opened again starts with no errors: those seen before were another transfer's.
TEST_F(SerialPortTest, LineStatusKeepsTheLastErrorsWhileThePortIsOpen) {
  OpenOnLine(port);
  reg.LineErrorsAt(20, LineParity);
  reg.LineErrorsAt(40, LineFraming | LineOverrun);
  EXPECT_EQ(port->LastLineStatus(), 0);
  clock.AdvanceTo(25);
  EXPECT_EQ(port->LastLineStatus(), LineParity);
  clock.AdvanceTo(30);
  EXPECT_EQ(port->LastLineStatus(), LineParity);
  clock.AdvanceTo(40);
  EXPECT_EQ(port->LastLineStatus(), LineFraming | LineOverrun);
  // Flushing keeps it; closing and opening again starts anew.
  port->FlushBuffers(Rings::Both);
  EXPECT_EQ(port->LastLineStatus(), LineFraming | LineOverrun);
  port->Close();
  EXPECT_FALSE(reg.IsOpen());
  OpenOnLine(port);
  EXPECT_EQ(port->LastLineStatus(), 0);
}

TEST_F(SerialPortTest, PulledPlugEndsTheLineQuietly) {
  OpenOnLine(port);
  reg.SendAt(5, "ab");
  reg.SendAt(30, "lost");
  reg.PullPlugAt(20);
  clock.AdvanceTo(10);
  EXPECT_FALSE(port->DeviceGone());
  port->PutByte('x');
  clock.AdvanceTo(40);
  port->PutByte('y');
  EXPECT_TRUE(port->DeviceGone());
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 2);
  EXPECT_EQ(Take(*port, 3), std::string("ab\0", 3));
  EXPECT_EQ(reg.Heard(), "x");
  EXPECT_FALSE(port->SetLineParams(
      {.baud = 9600, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
  port->Close();
  EXPECT_FALSE(reg.IsOpen());
}

// The wait looks at the ring first and then at every moment something can come (virtual time
// jumps between them, 1 ms at least), so the register's bytes are found at the millisecond
// they come, bytes or a plug pulled before the wait end it at the first look, and a silent
// wait ends at its time.
TEST_F(SerialPortTest, AwaitBytesLooksAfterEveryMillisecondOfTheClock) {
  host::UseClock(clock);
  struct Row {
    std::uint16_t count;
    unsigned timeoutMs;
    std::uint64_t bytesAt;  // "abc", from the row's start
    std::uint64_t pulledAt;
    bool result;
    std::uint64_t endsAt;
  };
  constexpr std::uint64_t kNever = 1000;
  const Row rows[] = {
      {3, 10, 7, kNever, true, 7},   {3, 7, 7, kNever, true, 7},
      {3, 6, 7, kNever, false, 6},   {2, 10, 0, kNever, true, 0},
      {4, 20, 7, kNever, false, 20}, {3, 10, 7, 4, false, 4},
      {3, 10, 7, 0, false, 0},       {4, 10000, 7, kNever * 20, false, 10000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
    OpenOnLine(port);
    const std::uint64_t start = clock.NowMs();
    reg.SendAt(start + r.bytesAt, "abc");
    reg.PullPlugAt(start + r.pulledAt);
    EXPECT_EQ(port->AwaitBytes(r.count, r.timeoutMs), r.result);
    EXPECT_EQ(clock.NowMs() - start, r.endsAt);
    port->Close();
    reg.PullPlugAt(UINT64_MAX);
    clock.AdvanceTo(clock.NowMs() + 100);  // what is left on the line arrives before the next row
  }
  const std::uint64_t closedAt = clock.NowMs();
  EXPECT_FALSE(port->AwaitBytes(1, 10));
  EXPECT_EQ(clock.NowMs(), closedAt);
}

}  // namespace

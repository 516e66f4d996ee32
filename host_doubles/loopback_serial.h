// A machine for tests whose COM port is wired to a scripted cash register on virtual time. The
// register's bytes reach the PC at the virtual moments the test chose, and the register hears
// the PC's bytes as they are sent. The driver moves the bytes whenever it looks at its rings,
// and only its caller's thread moves the virtual time. A wait for input jumps from one moment at
// which something can change (a byte arrives, a key is typed, the plug is pulled) to the next, so a
// silent 10-second wait costs a few steps.
//
//   host::LoopbackSerial reg(clock);          // COM1; installed as the machine's ports
//   reg.SendAt(100, "0296\x05");              // the header block arrives at t=100
//   reg.Answer(1, block1);                    // the PC's next byte (its ACK) -> data block 1
//   reg.Answer(1, "\x04");                    // the byte after that -> EOT
//   ... run the exchange ...
//   EXPECT_EQ(reg.Heard(), "\x06\x06");       // everything the PC sent
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/serial_device.h"
#include "host_doubles/virtual_clock.h"

namespace host {

class LoopbackSerial : public SerialPorts {
 public:
  // Wires the register to `port` (1 to 4) and installs this machine with UseSerialPorts; the
  // destructor puts the system's ports back (and cuts off a device the driver still holds).
  explicit LoopbackSerial(VirtualClock& clock, std::uint8_t port = 1);
  ~LoopbackSerial() override;
  LoopbackSerial(const LoopbackSerial&) = delete;
  LoopbackSerial& operator=(const LoopbackSerial&) = delete;

  bool Detect(std::uint8_t port) override;
  std::unique_ptr<SerialDevice> Open(std::uint8_t port) override;
  PortTrouble Trouble(std::uint8_t port) const override;
  std::string DeviceName(std::uint8_t port) const override;
  SerialDeviceList PresentDevices() const override { return presentDevices_; }

  // The machine. Without a UART the port is neither detected nor opened; a device held by
  // another program is detected but not opened.
  void SetUartPresent(bool present) { present_ = present; }
  void SetHeldElsewhere(bool held) { heldElsewhere_ = held; }
  // The port is refused for this cause, as the system would give it: InUse is a device held
  // elsewhere, any other cause one that is not detected; None gives the port back.
  void RefuseWith(PortTrouble cause);
  // The wired port's device as the user names it; /dev/ttyS0 to /dev/ttyS3 by default.
  void SetDeviceName(std::string name) { deviceName_ = std::move(name); }
  // The serial devices the machine lists; none in /dev by default.
  void SetPresentDevices(SerialDeviceList devices) { presentDevices_ = std::move(devices); }

  // What the register sends: the bytes reach the PC from virtual time `at` on, one character
  // time apart, after anything the register sent before.
  void SendAt(std::uint64_t at, std::string_view bytes);
  // The same, afterMs from now.
  void Send(std::string_view bytes, std::uint64_t afterMs = 0);
  // Milliseconds a character takes on the line in either direction, which the device gives as
  // its character time; 0 (the default) sends everything at once.
  void PaceBytes(unsigned msPerByte) { msPerByte_ = msPerByte; }

  // One turn of the register: once the PC has sent `count` more bytes (counted after those the
  // earlier turns took), the register sends `reply` afterMs after the last of them reached it.
  // Turns are taken in the order they were given.
  void Answer(std::size_t count, std::string reply, std::uint64_t afterMs = 0);
  // Called with every byte of the PC as it reaches the register, after the turns; it may Send.
  void OnByte(std::function<void(std::uint8_t)> handler) { onByte_ = std::move(handler); }

  // Faults. From `at` on the device is gone: nothing more arrives, what the PC sends is lost.
  void PullPlugAt(std::uint64_t at) { pulledAt_ = at; }
  void PullPlug() { PullPlugAt(clock_.NowMs()); }
  // The device reports these LineStatus bits from `at` on.
  void LineErrorsAt(std::uint64_t at, std::uint8_t bits);
  // A stalled line takes no byte from the PC, so the transmit ring fills.
  void StallTransmit(bool stalled) { stalled_ = stalled; }
  // The device holds at most this many received bytes that the driver has not taken; what
  // comes beyond them is lost, and the device reports an overrun (LineStatus 02h) for it.
  void HoldAtMost(std::size_t bytes) { deviceRoom_ = bytes; }
  // The device refuses the line settings, as one that cannot run at the speed asked.
  void RefuseSettings(bool refused) { refusesSettings_ = refused; }

  // What the PC did.
  struct HeardByte {
    std::uint64_t at;  // virtual time the byte reached the register
    std::uint8_t value;
  };
  // Every byte the PC sent that reached the register, in order.
  std::string Heard() const;
  const std::vector<HeardByte>& HeardLog() const { return heard_; }
  std::size_t TurnsLeft() const { return turns_.size(); }
  // Every byte the register put on the line so far, in line order.
  const std::string& Sent() const { return sent_; }
  // Bytes the register sent that the PC's driver has not taken off the line yet.
  std::size_t Undelivered() const { return line_.size(); }
  bool IsOpen() const { return device_ != nullptr; }
  int Opens() const { return opens_; }
  int Closes() const { return closes_; }
  // The settings of the last Configure (kept as given).
  const LineSettings& Settings() const { return settings_; }
  int Configures() const { return configures_; }

 private:
  class Device;
  friend class Device;
  struct LineByte {
    std::uint64_t at;
    std::uint8_t value;
  };
  struct Turn {
    std::size_t count;
    std::string reply;
    std::uint64_t afterMs;
  };
  struct LineError {
    std::uint64_t at;
    std::uint8_t bits;
  };

  bool PlugPulled() const { return clock_.NowMs() >= pulledAt_; }
  // Drops what arrived beyond the device's room, in arrival order, and notes the overrun.
  void Overflow();
  std::size_t Deliver(std::uint8_t* data, std::size_t size);
  std::size_t Take(const std::uint8_t* data, std::size_t size);
  void Hear(std::uint64_t at, std::uint8_t value);
  void TakeEmptyTurns(std::uint64_t at);
  std::uint8_t PendingLineErrors();
  // The earliest moment from which something can be different: a byte reaching the PC, a
  // scheduled event, the plug pulled, a line error; `limit` when none comes before it.
  std::uint64_t NextChangeBefore(std::uint64_t limit) const;
  // The device's wait: runs the clock on to that moment, at least 1 ms and at most ms.
  void RunOn(unsigned ms);

  VirtualClock& clock_;
  std::uint8_t port_;
  std::shared_ptr<bool> alive_;  // clock events of a machine that is gone do nothing
  bool present_ = true;
  bool heldElsewhere_ = false;
  PortTrouble absentCause_ = PortTrouble::NoSerialPort;  // of a port without a UART
  std::string deviceName_;
  SerialDeviceList presentDevices_{.directory = "/dev", .names = {}};
  bool stalled_ = false;
  bool refusesSettings_ = false;
  std::size_t deviceRoom_ = SIZE_MAX;
  unsigned msPerByte_ = 0;
  std::uint64_t pulledAt_ = UINT64_MAX;
  std::uint64_t sendFreeAt_ = 0;     // when the register's side of the line is free
  std::uint64_t receiveFreeAt_ = 0;  // when the PC's side of the line is free
  std::deque<LineByte> line_;        // register to PC, in arrival order
  std::string sent_;
  std::deque<Turn> turns_;
  std::size_t heardInTurn_ = 0;
  std::function<void(std::uint8_t)> onByte_;
  std::vector<LineError> lineErrors_;
  std::vector<HeardByte> heard_;
  Device* device_ = nullptr;
  int opens_ = 0;
  int closes_ = 0;
  int configures_ = 0;
  LineSettings settings_{};
};

}  // namespace host

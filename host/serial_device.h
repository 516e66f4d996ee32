// The serial device seam: the machine's four COM ports and the device behind an open one. The
// driver's rings sit above it; below it is a termios device (the COM port's device
// node: --port's device, KAVELLA_COM1..KAVELLA_COM4 or /dev/ttyS0..3) or, in tests, a scripted
// register.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/port_trouble.h"
#include "host/serial_device_list.h"

namespace host {

// The parity bit of each character. Mark and space are stick parity, a bit always 1 or 0.
// Each value is the letter that names the parity in a line's short form, "9600 7O1".
enum class Parity : char { None = 'N', Odd = 'O', Even = 'E', Mark = 'M', Space = 'S' };

constexpr char ParityLetter(Parity parity) { return static_cast<char>(parity); }

// The parity that this upper-case letter names; none for any other character.
constexpr std::optional<Parity> ParityOfLetter(char letter) {
  for (const Parity parity :
       {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space}) {
    if (ParityLetter(parity) == letter) return parity;
  }
  return std::nullopt;
}

// Line parameters as the driver programs them.
struct LineSettings {
  long baud = 9600;
  std::uint8_t dataBits = 8;
  Parity parity = Parity::None;
  std::uint8_t stopBits = 1;

  bool operator==(const LineSettings&) const = default;
};

// Bits one character takes on the line: start bit, data bits, parity bit if any, stop bits.
long CharacterBits(const LineSettings& line);

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Programs the line, raises DTR and RTS and empties the device's own queues; gives the
  // settings read back from the device (it may keep other values, as a pseudo-terminal does),
  // or none when it refused them (a call failed, or it runs at another speed).
  virtual std::optional<LineSettings> Configure(const LineSettings& wanted) = 0;
  // Up to size received bytes, without waiting; 0 when none has come.
  virtual std::size_t Receive(std::uint8_t* data, std::size_t size) = 0;
  // Hands up to size bytes to the line without waiting; gives how many it took.
  virtual std::size_t Transmit(const std::uint8_t* data, std::size_t size) = 0;
  // LineStatus bits (overrun 02h, parity 04h, framing 08h, break 10h) of the errors seen since
  // the last call; 0 when none, and always 0 for a device without error counters.
  virtual std::uint8_t LineErrors() = 0;
  // True once the device has failed for good (hung up, pulled out); it is not touched again.
  virtual bool Gone() const = 0;
  // The time one character takes on the line as the device runs it; zero for a line without
  // a pace of its own. Bytes cannot come faster.
  virtual std::chrono::microseconds CharacterTime() const = 0;
  // The clock the device's line runs on, which the waits on it count by: the machine's for a
  // real device, a test double's virtual one.
  virtual Clock& LineClock() = 0;
  // Waits until `bytes` bytes can be received (none: no input is awaited) or, with wantWrite,
  // bytes can be transmitted, until the device fails, or until timeoutMs passes. A device that
  // cannot count what has come ends the wait at the first byte. A device on virtual time runs
  // its clock on by 1 ms at least, so that a wait always takes time.
  virtual void Wait(bool wantWrite, std::size_t bytes, int timeoutMs) = 0;
  // Lets the device's queued output go out for no longer than it needs at the line's speed
  // plus a margin, discards the rest, drops DTR and RTS and gives the device back.
  virtual void Close() = 0;
};

// The machine's COM ports 1 to 4.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // The device of the port answers (opens, is a serial device).
  [[nodiscard]] virtual bool Detect(std::uint8_t port) = 0;
  // Opens the device for this program alone; null when it is missing, fails or another
  // program holds it.
  [[nodiscard]] virtual std::unique_ptr<SerialDevice> Open(std::uint8_t port) = 0;
  // Why the last Detect or Open of the port failed; None after one that succeeded, or when
  // the cause is not known.
  virtual PortTrouble Trouble(std::uint8_t) const { return PortTrouble::None; }
  // The device behind the port as the user names it (its path).
  virtual std::string DeviceName(std::uint8_t port) const;
  // The serial devices the machine has, for a user whose port's device is not there.
  virtual SerialDeviceList PresentDevices() const;
  // The serial devices the machine has and the devices of the four ports, each with what
  // holds it, whether this user may open it and which ports stand for it.
  virtual std::vector<SerialDeviceFacts> DescribeDevices() const;
};

// The termios devices of the machine.
SerialPorts& SystemSerialPorts();
// The ports the driver uses: the system's unless a test put others in their place.
SerialPorts& TheSerialPorts();
void UseSerialPorts(SerialPorts& ports);

}  // namespace host

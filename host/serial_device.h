// The serial device seam: the machine's four COM ports and the device behind an open one. The
// driver's rings and pump sit above it; below it is a termios device (the COM port's device
// node: --port's device, KAVELLA_COM1..KAVELLA_COM4 or /dev/ttyS0..3) or, in tests, a scripted
// register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// How the driver moves a device's bytes between it and the rings, and how a wait for input
// lets its time pass.
enum class Pumping {
  // A background pump of the driver moves them (the callers hand over what they queue and take
  // in what has come when they look, as far as the device takes or has it at once); a wait
  // sleeps until the pump has stored enough or the time is up. A real line.
  Background,
  // No thread: the driver moves them whenever it is called, and a wait passes its time in the
  // device's Wait, which runs virtual time on to the device's next event (or in 1 ms delays
  // of the clock), with a look at the device after each. An in-process device on virtual time.
  ByCaller,
  // The background pump moves them, but only in rounds that the driver's callers ask for: a
  // wait passes its time as with ByCaller and has the pump take a round after each step.
  // The pump's path for an in-process device on virtual time, whose time only the callers move.
  BackgroundInRounds,
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Programs the line, raises DTR and RTS and empties the device's own queues; gives the
  // settings read back from the device (it may keep other values, as a pseudo-terminal does).
  virtual LineSettings Configure(const LineSettings& wanted) = 0;
  // Up to size received bytes, without waiting; 0 when none has come.
  virtual std::size_t Receive(std::uint8_t* data, std::size_t size) = 0;
  // Hands up to size bytes to the line without waiting; gives how many it took.
  virtual std::size_t Transmit(const std::uint8_t* data, std::size_t size) = 0;
  // LineStatus bits (overrun 02h, parity 04h, framing 08h, break 10h) of the errors seen since
  // the last call; 0 when none, and always 0 for a device without error counters.
  virtual std::uint8_t LineErrors() = 0;
  // True once the device has failed for good (hung up, pulled out); it is not touched again.
  virtual bool Gone() const = 0;
  // Waits until bytes can be received (or, with wantWrite, transmitted), Wake is called, the
  // device fails, or timeoutMs passes.
  virtual void Wait(bool wantWrite, int timeoutMs) = 0;
  // Ends a Wait in progress; callable from any thread.
  virtual void Wake() = 0;
  // From now on Wait reports input only once this many bytes have come (1 after Configure),
  // so that a wait for a whole block is not woken for every byte. A device that cannot count
  // them reports the first byte.
  virtual void SetReceiveThreshold(std::size_t) {}
  // True when the device may keep bytes that have come in off the line for a while before it
  // hands them on (a USB adapter's latency timer, a UART's receive FIFO time-out); false for one
  // that hands on each byte as it comes, as a pseudo-terminal does.
  virtual bool HoldsBytesBack() const { return true; }
  // Lets the device's queued output go out for no longer than it needs at the line's speed
  // plus a margin, discards the rest, drops DTR and RTS and gives the device back.
  virtual void Close() = 0;
  // How the driver moves the device's bytes; see Pumping.
  virtual Pumping PumpingMode() const { return Pumping::Background; }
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

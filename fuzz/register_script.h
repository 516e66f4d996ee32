// The cash register of the exchange targets, scripted by the fuzzer's input on virtual time.
// The input is a few option bytes (read by the target) and then chunks of what the register
// sends, each [control][length][bytes]:
//   control bit 7 clear: the bytes go on the line a delay after the previous such chunk's time;
//   control bit 7 set:   a turn: the bytes go a delay after the PC has sent `count` more bytes.
//   bits 0-3: the delay, from kDelays (0 ms to 15 s, close around the 10-second time-out);
//   bits 4-6: a turn's count, from kCounts (0, 1, 2, the header, a block ...).
// A length past the end of the input takes what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "host_doubles/loopback_serial.h"
#include "serial/serial_port.h"

namespace fuzz {

// Reads the input from the front.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> input) : input_(input) {}
  bool Empty() const { return at_ == input_.size(); }
  // The next byte, or 0 past the end.
  std::uint8_t Byte() { return Empty() ? 0 : input_[at_++]; }
  // Up to count bytes.
  std::span<const std::uint8_t> Bytes(std::size_t count);

 private:
  std::span<const std::uint8_t> input_;
  std::size_t at_ = 0;
};

// Common options, from one byte: bits 0-1 the line's milliseconds per byte, bit 3 the plug
// pulled (at the next byte times 500 ms); bit 2 is left alone.
struct LineOptions {
  unsigned msPerByte = 0;
  bool pullPlug = false;
};
LineOptions ReadLineOptions(std::uint8_t options);

// The PC's port in the exchange targets.
constexpr std::uint8_t kExchangePort = 1;

// Opens the PC's port at 9600 8N1, paces the register's line and pulls its plug at pullAt as
// `line` says, and puts the rest of the input on the line and in its turns. The port's rings
// are larger than any input, so that no byte is dropped by a full ring: every byte the PC sees
// is then one the register sent, in its order. Gives the port; one that does not open is a
// finding.
std::unique_ptr<SerialPort> ScriptRegister(InputReader& input, host::LoopbackSerial& reg,
                                           const LineOptions& line, std::uint64_t pullAt);

// Ends the run as a finding of an exchange, with what each side sent.
[[noreturn]] void FailExchange(const host::LoopbackSerial& reg, const char* what);

}  // namespace fuzz

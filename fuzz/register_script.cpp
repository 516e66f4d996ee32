/*
 * Turns the fuzzer's bytes into everything the register will do, before the exchange starts.
 * Chunks are queued on the loopback line, by time or by how much the PC has sent, and virtual time
 * then plays them out. The targets take their option bytes from the same reader first.
 */
#include "fuzz/register_script.h"

#include <algorithm>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "serial/serial_port.h"

namespace fuzz {
namespace {

// Sixteen entries, so the four-bit index is in range for any control byte.
constexpr std::uint64_t kDelays[16] = {0,    1,    2,    5,    10,   50,    100,   500,
                                       1000, 2000, 5000, 9998, 9999, 10000, 10001, 15000};
constexpr std::size_t kCounts[8] = {0, 1, 2, 5, 140, 141, 142, 146};
constexpr std::uint16_t kRingSize = 16384;

}  // namespace

std::span<const std::uint8_t> InputReader::Bytes(std::size_t count) {
  // Stopping at the end keeps at_ from passing the size, which Empty tests by equality.
  const std::size_t taken = std::min(count, input_.size() - at_);
  const std::span<const std::uint8_t> bytes = input_.subspan(at_, taken);
  at_ += taken;
  return bytes;
}

LineOptions ReadLineOptions(std::uint8_t options) {
  LineOptions line;
  line.msPerByte = options & 0x03u;
  line.pullPlug = (options & 0x08u) != 0;
  return line;
}

std::unique_ptr<SerialPort> ScriptRegister(InputReader& input, host::LoopbackSerial& reg,
                                           const LineOptions& line, std::uint64_t pullAt) {
  std::unique_ptr<SerialPort> port = OpenPort(kExchangePort, kRingSize, kRingSize);
  // FailExchange does not return, so port is not null below.
  if (!port) FailExchange(reg, "the port does not open");
  if (!port->SetLineParams(
          {.baud = 9600, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1})) {
    FailExchange(reg, "the line settings are refused");
  }
  reg.PaceBytes(line.msPerByte);
  if (line.pullPlug) reg.PullPlugAt(pullAt);
  std::uint64_t timedAt = 0;
  while (!input.Empty()) {
    const std::uint8_t control = input.Byte();
    const std::span<const std::uint8_t> bytes = input.Bytes(input.Byte());
    const std::string text(bytes.begin(), bytes.end());
    const std::uint64_t delay = kDelays[control & 0x0Fu];
    if ((control & 0x80u) != 0) {
      // Control C7h: count index 4 and delay index 7, so 500 ms after 140 bytes.
      reg.Answer(kCounts[(control >> 4) & 0x07u], text, delay);
    } else {
      // Turns leave this sum alone: timed delays of 100 and 50 send at 100 and 150 ms.
      timedAt += delay;
      reg.SendAt(timedAt, text);
    }
  }
  return port;
}

void FailExchange(const host::LoopbackSerial& reg, const char* what) {
  PrintBytes("the register sent", reg.Sent());
  PrintBytes("the PC sent", reg.Heard());
  Fail(what);
}

}  // namespace fuzz

#include <algorithm>

#include "serial/serial_port.h"
#include "text/text.h"

namespace {

constexpr long kUartClock = 115200;  // the divisor latch's base rate
constexpr char kParityLetters[] = {'N', 'O', 'E', 'M', 'S'};

}  // namespace

std::uint16_t DivisorFor(long baud) {
  const long clamped = std::clamp(baud, 50L, kUartClock);
  return static_cast<std::uint16_t>((kUartClock + clamped / 2) / clamped);
}

host::LineSettings ProgrammedLine(const host::LineSettings& asked) {
  const long divisor = DivisorFor(asked.baud);
  const char parity = UpperCaseLetter(host::ParityLetter(asked.parity));
  return {.baud = (kUartClock + divisor / 2) / divisor,
          .dataBits = asked.dataBits >= 5 && asked.dataBits <= 8 ? asked.dataBits : std::uint8_t{8},
          .parity = std::ranges::find(kParityLetters, parity) != std::end(kParityLetters)
                        ? static_cast<host::Parity>(parity)
                        : host::Parity::None,
          .stopBits = asked.stopBits == 2 ? std::uint8_t{2} : std::uint8_t{1}};
}

/*
 * Turns line settings into the divisor and the line control byte, replacing values out of range.
 */
#include <algorithm>

#include "serial/serial_port.h"

namespace {

constexpr long kUartClock = 115200;  // the divisor latch's base rate

struct ParityBits {
  char letter;
  std::uint8_t bits;
};
constexpr ParityBits kParity[] = {
    {'N', 0x00}, {'O', 0x08}, {'E', 0x18}, {'M', 0x28}, {'S', 0x38},
};

}  // namespace

// Rounds to the nearest divisor: 40000 baud gives 3, not 2. Clamping to 50 also rules out division
// by zero.
std::uint16_t DivisorFor(long baud) {
  const long clamped = std::clamp(baud, 50L, kUartClock);
  return static_cast<std::uint16_t>((kUartClock + clamped / 2) / clamped);
}

// 7 data bits, 'e' and 2 stop bits give 0x02 | 0x04 | 0x18 = 0x1E.
std::uint8_t LineControlFor(std::uint8_t dataBits, char parity, std::uint8_t stopBits) {
  std::uint8_t value = (dataBits >= 5 && dataBits <= 8) ? dataBits - 5 : 0x03;
  if (stopBits == 2) value |= 0x04;
  const char letter = (parity >= 'a' && parity <= 'z') ? static_cast<char>(parity - 32) : parity;
  for (const ParityBits& p : kParity) {
    if (p.letter == letter) value |= p.bits;
  }
  return value;
}

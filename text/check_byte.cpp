/*
 * Sums modulo 256, then negates: bytes 0x01 and 0x02 give 0xFD, no bytes give 0.
 */
#include "text/check_byte.h"

std::uint8_t CheckByte(const std::uint8_t* block, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + block[i]);
  return static_cast<std::uint8_t>(-sum);
}

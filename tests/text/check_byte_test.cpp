/*
 * Checks that CheckByte returns what brings a block's byte sum to 0 modulo 256.
 */
#include "text/check_byte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CheckByte, MakesTheSumZero) {
  std::vector<std::uint8_t> block(4, 125);  // sums to 500
  // 500 + 12 = 512, whose low byte is 0.
  EXPECT_EQ(CheckByte(block.data(), block.size()), 12);
  EXPECT_EQ(CheckByte(block.data(), 0), 0);
}

}  // namespace

/*
 * Fixes the exact text of a data block and of the hex coding under it. A block is STX, a sequence
 * character, 136 upper-case digits for a 68-byte record, two check digits and CR, 141 characters
 * in all; a received body lacks the STX, so its positions are one lower. The tests compare built
 * blocks with sums worked out by hand, then spoil copies to see which ones BlockBodyChecks
 * refuses. HexToBytes does no such checking, so the payload's characters get a test of their own.
 */
#include "link/link_blocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

// Byte i is first + step * i cut to eight bits, so values wrap: 80h with step 3 ends in 128 + 201
// = 329, stored as 49h. Step 0 repeats one value, which keeps the check sums easy to work out.
DumpRecord FilledRecord(std::uint8_t first, std::uint8_t step) {
  DumpRecord record{};
  for (std::size_t i = 0; i < record.bytes.size(); ++i) {
    record.bytes[i] = static_cast<std::uint8_t>(first + step * i);
  }
  return record;
}

TEST(DataBlockTest, CarriesStxSequenceDigitsCheckAndCr) {
  const std::string block = DataBlock('7', FilledRecord(0xA0, 1));
  ASSERT_EQ(block.size(), kDataBlockSize);
  EXPECT_EQ(block[0], kStx);
  EXPECT_EQ(block[1], '7');
  EXPECT_EQ(block.substr(2, 8), "A0A1A2A3");
  // The last of the 68 bytes is A0h + 67 = E3h, and its digits are the last two of the payload.
  EXPECT_EQ(block.substr(2 + 134, 2), "E3");
  EXPECT_EQ(block[140], kCr);
  // Sequence, payload and check byte add up to zero.
  const int sum = std::accumulate(block.begin() + 1, block.begin() + 138, 0,
                                  [](int a, char c) { return a + static_cast<std::uint8_t>(c); });
  // The sum above leaves out STX and stops short of the check digits, which are read here as one
  // hexadecimal number.
  const int check = std::stoi(block.substr(138, 2), nullptr, 16);
  EXPECT_EQ((sum + check) % 256, 0);
}

TEST(DataBlockTest, CheckDigitsOfKnownBlocks) {
  struct Case {
    char sequence;
    DumpRecord record;
    const char* digits;
  };
  const Case cases[] = {
      // 137 times "0": 6576, 176 modulo 256, so the check byte is 80 (50h).
      {'0', FilledRecord(0, 0), "50"},
      {'1', FilledRecord(0, 0), "4F"},
      // 136 times "F" (70) and "0": 9568, 96 modulo 256: 160 (A0h).
      {'0', FilledRecord(0xFF, 0), "A0"},
      // 136 times "A" (65) and "0": 8888, 184 modulo 256: 72 (48h).
      {'0', FilledRecord(0xAA, 0), "48"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataBlock(c.sequence, c.record).substr(138, 2), c.digits) << c.digits;
  }
}

TEST(DataBlockTest, ReceivedBodyChecksOnlyWithTheExactUpperCaseDigits) {
  // "3" and 136 times "0": 6579, 179 modulo 256, so the check digits are "4D".
  const DumpRecord record = FilledRecord(0, 0);
  const std::string good = DataBlock('3', record).substr(1);
  ASSERT_EQ(good.substr(137, 2), "4D");
  struct Case {
    const char* what;
    std::string body;
    bool checks;
  };
  std::string lower = good;
  // In a body the payload is at 1 to 136, the check digits at 137 and 138 and the terminator at
  // 139. "4d" has the value of "4D", so only the spelling can have it refused.
  lower[138] = 'd';
  std::string digit = good;
  digit[50] = '1';
  std::string check = good;
  check[137] = '5';
  std::string garbage = good;
  garbage[138] = 0;
  const Case cases[] = {
      {"good", good, true},
      {"lower-case check digit", lower, false},
      {"payload digit changed", digit, false},
      {"check digit changed", check, false},
      {"garbage check digit", garbage, false},
      {"short body", good.substr(0, 139), false},
      {"terminator not examined", good.substr(0, 139) + "X", true},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockBodyChecks(c.body), c.checks) << c.what;
  EXPECT_EQ(RecordFromHex(BlockBodyPayload(good)), record);
}

// A body whose check digits were computed to fit whatever the payload holds.
std::string FittedBody(const std::string& payloadEnd) {
  // The check is computed over the odd characters as well and so agrees with them; a refusal can
  // then only come from the characters themselves.
  std::string body = "0" + std::string(kPayloadDigits - payloadEnd.size(), '0') + payloadEnd;
  return body + HexByte(BlockCheck(body)) + "\r";
}

TEST(DataBlockTest, PayloadOfAnythingButUpperCaseDigitsIsRefusedWhateverTheCheck) {
  struct Case {
    std::string payloadEnd;
    bool checks;
  };
  const Case cases[] = {
      {.payloadEnd = "090A0B", .checks = true},
      {.payloadEnd = "FEDCBA9876543210", .checks = true},
      // Decoded as they stand, "0a" and "0b" would be stored as 2Ah and 2Bh.
      {.payloadEnd = "090a0b", .checks = false},
      {.payloadEnd = "0f", .checks = false},
      {.payloadEnd = "0G", .checks = false},
      {.payloadEnd = "0:", .checks = false},  // the character after "9"
      {.payloadEnd = "0@", .checks = false},  // the character before "A"
      {.payloadEnd = "0 ", .checks = false},
      {.payloadEnd = std::string("0\0", 2), .checks = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockBodyChecks(FittedBody(c.payloadEnd)), c.checks) << c.payloadEnd;
  }
}

TEST(HexCodingTest, PairsGiveBytesHighHalfFirst) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"00", std::string(1, '\0')},
      {"AB", "\xAB"},
      {"0A9F", "\x0A\x9F"},
      {"ABC", "\xAB"},  // a character without a partner is not used
      // No check beyond the coding: "a" is 97 - 7 - 48 = 42, so "a0" is 42 * 16 modulo 256.
      {"a0", "\xA0"},
      {"0G", "\x10"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToBytes(c.text), c.bytes) << c.text;
}

TEST(HexCodingTest, EveryByteGoesOutUpperCaseAndComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // These 127 values go through in one call; the loop at the end takes all 256 one at a time.
  const std::string firstHalf = all.substr(0, 127);
  const std::string text = BytesToHex(firstHalf);
  EXPECT_EQ(text.size(), 254u);
  EXPECT_EQ(BytesToHex(std::string("\x00\xAB\xff", 3)), "00ABFF") << "upper-case letters";
  EXPECT_EQ(HexToBytes(text), firstHalf);
  DumpRecord record = FilledRecord(0x80, 3);
  EXPECT_EQ(RecordFromHex(RecordToHex(record)), record);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(HexToBytes(BytesToHex(one)), one) << b;
  }
}

TEST(SequenceTest, RunsFromZeroToNineAndWraps) {
  std::string seen;
  // Twelve characters reach past the wrap: the tenth is '9', and '0' and '1' follow again.
  for (char s = '0', i = 0; i < 12; ++i, s = NextSequence(s)) seen += s;
  EXPECT_EQ(seen, "012345678901");
}

TEST(HeaderBlockTest, IsTheDigits0296AndEnq) {
  EXPECT_EQ(kHeaderBlock, std::string_view("\x30\x32\x39\x36\x05", 5));
}

}  // namespace

/*
 * Turns dump records into the link's blocks and back. Each record byte travels as two hex digits,
 * so a payload byte can't be mistaken for a control code. DataBlock builds a whole block for
 * sending; a received body must pass BlockBodyChecks before BlockBodyPayload and RecordFromHex
 * take it apart.
 */
#include "transfer/link_blocks.h"

#include "config/config_record.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// 'A' is 65: less 7 gives 58, less '0' gives 10. Nothing is rejected; a lower-case 'a' gives 42.
std::uint8_t DigitValue(char digit) {
  auto value = static_cast<std::uint8_t>(digit);
  if (value > '9') value = static_cast<std::uint8_t>(value - 7);
  return static_cast<std::uint8_t>(value - '0');
}

// Wraps like the byte arithmetic it stands for: a digit out of range spills into the high half.
char PairValue(char high, char low) {
  return static_cast<char>(DigitValue(high) * 16 + DigitValue(low));
}

void AppendHex(ShortString& text, std::uint8_t byte) {
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 0x0F];
}

}  // namespace

std::uint8_t BlockCheck(std::string_view sequenceAndPayload) {
  return CheckByte(reinterpret_cast<const std::uint8_t*>(sequenceAndPayload.data()),
                   sequenceAndPayload.size());
}

ShortString HexToBytes(const ShortString& text) {
  ShortString bytes;
  // An odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += PairValue(text[i], text[i + 1]);
  }
  return bytes;
}

ShortString BytesToHex(const ShortString& bytes) {
  ShortString text;
  for (char byte : bytes) AppendHex(text, static_cast<std::uint8_t>(byte));
  return Short(std::move(text));
}

ShortString RecordToHex(const DumpRecord& record) {
  ShortString text;
  for (std::uint8_t byte : record.bytes) AppendHex(text, byte);
  return text;
}

DumpRecord RecordFromHex(std::string_view payload) {
  DumpRecord record{};
  // A short payload leaves the remaining bytes zero.
  for (std::size_t i = 0; i < kDumpRecordSize && 2 * i + 1 < payload.size(); ++i) {
    record.bytes[i] = static_cast<std::uint8_t>(PairValue(payload[2 * i], payload[2 * i + 1]));
  }
  return record;
}

ShortString DataBlock(char sequence, const DumpRecord& record) {
  ShortString block(1, kStx);
  block += sequence;
  block += RecordToHex(record);
  // The check covers the sequence digit and the payload; substr(1) leaves out the start code,
  // which a received body doesn't contain either.
  AppendHex(block, BlockCheck(std::string_view(block).substr(1)));
  block += kCr;
  return block;
}

bool BlockBodyChecks(std::string_view body) {
  // Comes first because the substr calls below rely on the full length.
  if (body.size() < kBlockBodySize) return false;
  ShortString expected;
  AppendHex(expected, BlockCheck(body.substr(0, 1 + kPayloadDigits)));
  // Compared as text, so check digits in lower case do not match.
  return body.substr(1 + kPayloadDigits, 2) == expected;
}

std::string_view BlockBodyPayload(std::string_view body) { return body.substr(1, kPayloadDigits); }

char NextSequence(char sequence) { return sequence >= '9' ? '0' : static_cast<char>(sequence + 1); }

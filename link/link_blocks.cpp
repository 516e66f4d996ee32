/*
 * Turns records into framed blocks of hexadecimal text and back, and judges received bytes that
 * may be incomplete or garbled. DataBlock and BlockBodyChecks take BlockCheck over the same span,
 * the sequence character and payload. The decoders accept any characters, so a body has to pass
 * BlockBodyChecks before RecordFromHex gives a meaningful record.
 */
#include "link/link_blocks.h"

#include <algorithm>

#include "text/check_byte.h"

namespace {

std::uint8_t DigitValue(char digit) {
  auto value = static_cast<std::uint8_t>(digit);
  // 'A' is 65, which less 7 and less 48 gives 10; 'a' gives 42, too large for one digit.
  if (value > '9') value = static_cast<std::uint8_t>(value - 7);
  return static_cast<std::uint8_t>(value - '0');
}

// Wraps like the byte arithmetic it stands for: a digit out of range spills into the high half.
char PairValue(char high, char low) {
  return static_cast<char>(DigitValue(high) * 16 + DigitValue(low));
}

// "0" to "9" and "A" to "F": the only digits the register sends.
bool IsUpperHex(std::string_view digits) {
  // An empty view passes, so JudgeStartCode can test digits that have not come yet.
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Check digits may come in either case; only upper case matches.
bool IsHex(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

std::string HexOf(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += HexByte(bytes[i]);
  return text;
}

}  // namespace

std::uint8_t BlockCheck(std::string_view sequenceAndPayload) {
  return CheckByte(reinterpret_cast<const std::uint8_t*>(sequenceAndPayload.data()),
                   sequenceAndPayload.size());
}

std::string HexToBytes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += PairValue(text[i], text[i + 1]);
  }
  return bytes;
}

std::string BytesToHex(const std::string& bytes) {
  return Short(HexOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string RecordToHex(const DumpRecord& record) {
  return HexOf(record.bytes.data(), record.bytes.size());
}

DumpRecord RecordFromHex(std::string_view payload) {
  DumpRecord record{};
  // The cut to 136 digits keeps the copy within the record's 68 bytes; a shorter payload leaves
  // the rest zero.
  const std::string bytes = HexToBytes(payload.substr(0, kPayloadDigits));
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

std::string DataBlock(char sequence, const DumpRecord& record) {
  std::string block(1, kStx);
  block += sequence;
  block += RecordToHex(record);
  // This has to run before the check digits are added, and it skips STX, so that it covers just
  // the sequence and payload.
  block += HexByte(BlockCheck(std::string_view(block).substr(1)));
  block += kCr;
  return block;
}

bool BlockBodyChecks(std::string_view body) {
  // The size test comes first because substr throws when its start lies past the end.
  return body.size() >= kBlockBodySize && IsUpperHex(body.substr(1, kPayloadDigits)) &&
         body.substr(1 + kPayloadDigits, 2) ==
             HexByte(BlockCheck(body.substr(0, 1 + kPayloadDigits)));
}

std::string_view BlockBodyPayload(std::string_view body) { return body.substr(1, kPayloadDigits); }

StartCode JudgeStartCode(std::string_view bytes) {
  // After the start code: the sequence character, then the digits up to the terminator.
  if (bytes.size() > 1 && (bytes[1] == kStx || bytes[1] == kEot)) return StartCode::DoesNotStart;
  // Clamping the start keeps substr from throwing on a partial block, whose missing digits then
  // leave it Undecided.
  const std::string_view payload = bytes.substr(std::min<std::size_t>(bytes.size(), 2));
  if (!IsUpperHex(payload.substr(0, kPayloadDigits))) return StartCode::DoesNotStart;
  if (!IsHex(payload.substr(std::min(payload.size(), kPayloadDigits), 2))) {
    return StartCode::DoesNotStart;
  }
  if (bytes.size() < kDataBlockSize) return StartCode::Undecided;
  return BlockBodyChecks(bytes.substr(1, kBlockBodySize)) ? StartCode::Starts : StartCode::BadBlock;
}

BodyLength JudgeBodyLength(std::string_view body) {
  const std::size_t end = body.find(kCr, 1);
  const std::size_t terminator = kBlockBodySize - 1;
  // A CR at index 131 follows 130 digits: 128 of payload and 2 check digits, so a 64-byte record.
  if (end != std::string_view::npos && end < terminator && end > 3 &&
      IsHex(body.substr(1, end - 1))) {
    return BodyLength::Shorter;
  }
  // The last test reaches index 139, the terminator's place: a CR there fails it, and the body
  // counts as Record.
  if (body.size() >= kBlockBodySize && IsUpperHex(body.substr(1, kPayloadDigits)) &&
      IsHex(body.substr(1 + kPayloadDigits))) {
    return BodyLength::Longer;
  }
  return BodyLength::Record;
}

char NextSequence(char sequence) { return sequence >= '9' ? '0' : static_cast<char>(sequence + 1); }

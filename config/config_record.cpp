/*
 * Builds the default record, derives a record's check byte and trims the ends of paths.
 */
#include "config/config_record.h"

#include <cstring>

namespace {

constexpr char kSignature[] = "\r\nKavella Configuration File\r\n\x1A";
// DefaultConfigRecord copies exactly 31 bytes, so the text has to fill the field without its
// closing zero.
static_assert(sizeof kSignature - 1 == 31);

}  // namespace

ConfigRecord DefaultConfigRecord() {
  ConfigRecord record{};
  std::memcpy(record.signature.data(), kSignature, record.signature.size());
  record.version = {0x0A, 0x01};  // 266
  record.defaultDumpFilename.Set("KAVELLA");
  record.defaultEcrModel.Set("ER-");
  record.serialPort = 1;
  record.baudRateIndex = 1;
  record.parityIndex = 2;
  record.wordLengthIndex = 1;
  record.stopBits = 1;
  return record;
}

std::uint8_t RecordCheckByte(const ConfigRecord& record) {
  // Leaves out the last byte, checkByte, so its old value never changes the result.
  return CheckByte(reinterpret_cast<const std::uint8_t*>(&record), kConfigRecordSize - 1);
}

std::string StripTrailingBackslashes(const std::string& path) {
  // A path of "/" alone comes out empty.
  std::string stripped = path;
  while (!stripped.empty() && stripped.back() == '/') stripped.pop_back();
  return stripped;
}

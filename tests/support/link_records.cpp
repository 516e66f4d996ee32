/*
 * Makes each record and block from its number alone, so both sides can rebuild it.
 */
#include "tests/support/link_records.h"

DumpRecord Record(int k) {
  DumpRecord record{};
  for (std::size_t i = 0; i < record.bytes.size(); ++i) {
    record.bytes[i] = static_cast<std::uint8_t>(k * 31 + static_cast<int>(i) * 5);
  }
  // The pattern repeats every 256 records; these bytes tell them apart: 258 gives 2, 1.
  record.bytes[0] = static_cast<std::uint8_t>(k & 0xFF);
  record.bytes[1] = static_cast<std::uint8_t>((k >> 8) & 0xFF);
  return record;
}

char Sequence(int k) { return static_cast<char>('0' + k % 10); }

std::string Block(int k) { return DataBlock(Sequence(k), Record(k)); }

// What the register puts on the wire and into dump files: the header block, data blocks of
// 136 upper-case hex digits with two check digits, and dump files of a 144-byte header and
// 68-byte records. Written apart from the program's own code, so that each checks the other.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

constexpr char kStx = 0x02;
constexpr char kEot = 0x04;
constexpr char kEnq = 0x05;
constexpr char kAck = 0x06;
constexpr char kCr = 0x0D;
constexpr char kNak = 0x15;

constexpr std::size_t kRecordSize = 68;
constexpr std::size_t kBlockSize = 141;
constexpr std::size_t kDumpHeaderSize = 144;

using Record = std::array<std::uint8_t, kRecordSize>;

// "0296" ENQ; with `wrong` one digit differs.
std::string HeaderBlock(bool wrong = false);
// The sequence character of block `index` (0-based): "0" to "9" and round again.
char SequenceCharacter(long index);
// How a block's check digits are written: right, for a check byte off by one, or right but
// with lower-case letters (which the PC must refuse).
enum class CheckDigits { Right, Wrong, LowerCase };
// STX, sequence, payload digits, check digits, CR.
std::string DataBlock(char sequence, const Record& record, CheckDigits digits);
// The same for a payload of any length, as a register with records of another size sends.
std::string DataBlock(char sequence, std::string_view payload, CheckDigits digits);
// True when a block's check digits hold a letter, so that their lower-case form differs.
bool CheckDigitsHaveLetter(char sequence, std::string_view payload);
// A record's bytes as a payload.
inline std::string_view Bytes(const Record& record) {
  return {reinterpret_cast<const char*>(record.data()), record.size()};
}

enum class BlockFault { None, StartCode, Sequence, Digits, CheckDigits, Terminator };
const char* BlockFaultText(BlockFault fault);
// Checks a received 141-byte block and decodes its record; without an expected sequence
// character, any will do.
BlockFault CheckBlock(std::string_view block, std::optional<char> expectedSequence, Record& record);

// `count` records of varied bytes, the same for the same seed.
std::vector<Record> GeneratedRecords(long count, unsigned long seed);
// Random bytes that are none of the link's answers or its end (EOT, ACK, NAK).
std::string GarbageBytes(long count, unsigned long seed);
// The records of a dump file after its header; false with a message when it cannot be read.
bool ReadDumpRecords(const std::string& path, std::vector<Record>& records, std::string& error);

// A dump file being written: the header first, then the records as they are taken.
class DumpWriter {
 public:
  ~DumpWriter();
  [[nodiscard]] bool Create(const std::string& path, std::string& error);
  [[nodiscard]] bool Append(const Record& record);
  // Closes the file; false when closing reported an error. Nothing to close counts as done.
  [[nodiscard]] bool Finish();

 private:
  std::FILE* file_ = nullptr;
};

// A small deterministic generator for records and garbage.
class Random {
 public:
  explicit Random(unsigned long seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t Next();

 private:
  std::uint64_t state_;
};

}  // namespace sim

/*
 * Builds and checks the blocks sent over the line, generates test data for them, and reads and
 * writes dump files. DataBlock and CheckBlock mirror each other: both run the check byte over the
 * sequence character and the payload's hex digits, leaving out STX. The generators draw on a
 * seeded Random, so the same count and seed give the same data. A DumpWriter holds its file open
 * from Create through Append until Finish, which its destructor also calls.
 */
#include "sim_blocks.h"

#include <ctime>

namespace sim {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// Where a block's two check digits stand: after STX, the sequence and the payload digits.
constexpr std::size_t kCheckDigitsAt = 2 + 2 * kRecordSize;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case and everything else: the PC always sends upper case
}

void PutHex(std::string& out, std::uint8_t value) {
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 0x0F]);
}

// The byte that brings the sum of the bytes to 0 modulo 256.
std::uint8_t CheckByteOf(std::string_view bytes) {
  unsigned sum = 0;
  for (char c : bytes) sum += static_cast<std::uint8_t>(c);
  // Negating the unsigned sum and keeping its low 8 bits gives the complement: a sum of 0x130
  // yields 0xD0, and together they make 0x200.
  return static_cast<std::uint8_t>(-sum);
}

void PutShortString(std::string& header, std::size_t offset, std::size_t capacity,
                    std::string_view text) {
  // Longer text is cut to the capacity so that it cannot run into the next field; the bytes after
  // shorter text keep the zeroes the header was filled with.
  const std::size_t length = text.size() < capacity ? text.size() : capacity;
  header[offset] = static_cast<char>(length);
  for (std::size_t i = 0; i < length; ++i) header[offset + 1 + i] = text[i];
}

}  // namespace

std::string HeaderBlock(bool wrong) { return std::string(wrong ? "0297" : "0296") + kEnq; }

char SequenceCharacter(long index) { return static_cast<char>('0' + index % 10); }

std::string DataBlock(char sequence, const Record& record, CheckDigits digits) {
  return DataBlock(sequence, Bytes(record), digits);
}

std::string DataBlock(char sequence, std::string_view payload, CheckDigits digits) {
  std::string block(1, kStx);
  block.push_back(sequence);
  for (char b : payload) PutHex(block, static_cast<std::uint8_t>(b));
  // The sum is over the characters as sent, not the payload's raw values. Sequence '0' with the
  // single byte 0x41 sums 0x30 + 0x34 + 0x31 = 0x95, so the check digits are "6B"; Wrong makes
  // them "6C" and LowerCase "6b".
  std::uint8_t check = CheckByteOf(std::string_view(block).substr(1));
  if (digits == CheckDigits::Wrong) ++check;
  const std::size_t checkDigitsAt = block.size();
  PutHex(block, check);
  if (digits == CheckDigits::LowerCase) {
    for (std::size_t i = checkDigitsAt; i < checkDigitsAt + 2; ++i) {
      if (block[i] >= 'A') block[i] = static_cast<char>(block[i] - 'A' + 'a');
    }
  }
  block.push_back(kCr);
  return block;
}

bool CheckDigitsHaveLetter(char sequence, std::string_view payload) {
  const std::string block = DataBlock(sequence, payload, CheckDigits::Right);
  // The block ends in two check digits and CR, so the digits begin three from the end. Without a
  // letter among them, CheckDigits::LowerCase would give the same block as Right.
  const std::size_t checkDigitsAt = block.size() - 3;
  return block[checkDigitsAt] >= 'A' || block[checkDigitsAt + 1] >= 'A';
}

const char* BlockFaultText(BlockFault fault) {
  // Indexed by the numeric value of BlockFault, so the texts must stay in the order of its
  // enumerators.
  static const char* const kTexts[] = {"good",
                                       "start code not STX",
                                       "wrong sequence character",
                                       "payload not upper-case hex",
                                       "wrong check digits",
                                       "terminator not CR"};
  return kTexts[static_cast<int>(fault)];
}

BlockFault CheckBlock(std::string_view block, std::optional<char> expectedSequence,
                      Record& record) {
  // The size is tested first because the fixed indexes below rely on it; a block of any other
  // length is also reported as StartCode.
  if (block.size() != kBlockSize || block[0] != kStx) return BlockFault::StartCode;
  if (block[140] != kCr) return BlockFault::Terminator;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    const int high = DigitValue(block[2 + 2 * i]);
    const int low = DigitValue(block[3 + 2 * i]);
    if (high < 0 || low < 0) return BlockFault::Digits;
    // The record is filled before the check digits are compared, so its contents count only once
    // the result is known.
    record[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  std::string digits;
  PutHex(digits, CheckByteOf(block.substr(1, kCheckDigitsAt - 1)));
  if (block.substr(kCheckDigitsAt, 2) != digits) return BlockFault::CheckDigits;
  // Tested last, so a Sequence fault means that the block is otherwise intact and record holds its
  // whole payload. An empty expectedSequence accepts any character.
  if (expectedSequence && block[1] != *expectedSequence) return BlockFault::Sequence;
  return BlockFault::None;
}

std::uint64_t Random::Next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::vector<Record> GeneratedRecords(long count, unsigned long seed) {
  Random random(seed);
  std::vector<Record> records(static_cast<std::size_t>(count));
  for (Record& r : records) {
    for (std::uint8_t& b : r) b = static_cast<std::uint8_t>(random.Next() >> 56);
  }
  return records;
}

std::string GarbageBytes(long count, unsigned long seed) {
  // The shifted seed starts a different stream from the one GeneratedRecords draws with the same
  // seed.
  Random random(seed + 1);
  std::string bytes;
  while (static_cast<long>(bytes.size()) < count) {
    const char c = static_cast<char>(random.Next() >> 56);
    // Bytes that could pass for a control answer are skipped, and the loop goes on until count
    // others have been gathered.
    if (c != kEot && c != kAck && c != kNak) bytes.push_back(c);
  }
  return bytes;
}

bool ReadDumpRecords(const std::string& path, std::vector<Record>& records, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  std::string header(kDumpHeaderSize, '\0');
  const bool whole = std::fread(header.data(), 1, kDumpHeaderSize, file) == kDumpHeaderSize;
  Record record;
  // Reading stops at the first incomplete record, so leftover bytes at the end are not added.
  // Records are appended to what the vector already holds.
  while (whole && std::fread(record.data(), 1, kRecordSize, file) == kRecordSize) {
    records.push_back(record);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (!whole || failed) {
    error = path + " is no dump file (shorter than its 144-byte header, or unreadable)";
    return false;
  }
  return true;
}

// A writer given up on (the program ending early) has no one left to tell of a failed close.
DumpWriter::~DumpWriter() { static_cast<void>(Finish()); }

bool DumpWriter::Create(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  std::string header(kDumpHeaderSize, '\0');
  const std::string signature = "\r\nKavella Data Dump File\r\n\x1a";
  // The signature fills bytes 0-26, directly before the version. Each later field takes a length
  // byte plus its capacity, so 29 + 11 gives 40, and the last one, 103 + 41, ends at 144.
  header.replace(0, signature.size(), signature);
  header[27] = 0x0A;  // version 266, little-endian
  header[28] = 0x01;
  char date[16];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%d.%m.%Y", &local);
  PutShortString(header, 29, 10, "ER-3100");
  PutShortString(header, 40, 10, "SIM");
  PutShortString(header, 51, 10, date);
  PutShortString(header, 62, 40, "Received by kavella-sim, job 998");
  PutShortString(header, 103, 40, "");
  return std::fwrite(header.data(), 1, header.size(), file_) == header.size();
}

bool DumpWriter::Append(const Record& record) {
  return file_ != nullptr && std::fwrite(record.data(), 1, record.size(), file_) == record.size();
}

bool DumpWriter::Finish() {
  if (file_ == nullptr) return true;
  // Buffered bytes may reach the disk only at the close, so its result decides whether the dump is
  // whole. Clearing file_ afterwards lets the destructor call Finish again without a second close.
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

}  // namespace sim

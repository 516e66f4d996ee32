// diff of two dump files made from the input. Findings: a sanitizer's report, and a report
// that is not exactly what a plain comparison of the files' 68-byte records finds: each record
// at the same place whose bytes differ, numbered from 1, with its changed offsets and bytes
// (the first 20, or all with --all, and how many more), then the records only in the longer
// file; before them, the header fields that differ, in the header's order; and an ending that
// says the records differ exactly when they do.
//
// The input: a byte of switches (bit 0 --all, bit 1 the first file's header fields from the
// input, bit 2 the second's, bit 3 the second file's records from the input rather than as
// edits of the first's); a byte n, for 4n records that both files start with, so that groups
// of 512 are crossed; two bytes (little-endian) for the length of the first file's body; the
// header fields asked for (117 bytes each, after the signature); the first body; then the
// second body, or edits of the first as three bytes each: an offset (little-endian) and the
// byte put there, or added at the end when the offset is past it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "host/files.h"
#include "link/dump_file.h"
#include "shell/diff_command.h"
#include "shell/dump_file_contents.h"

namespace {

// Two files of this run's own, removed when the run ends (kept on the heap for the removal).
const std::string& FileName(int which) {
  static const std::string* const names = [] {
    const std::string stem = (std::filesystem::temp_directory_path() /
                              ("kavella-fuzz-diff-" + std::to_string(std::random_device{}())))
                                 .string();
    auto* made = new std::string[2]{stem + "-A.DMP", stem + "-B.DMP"};
    std::atexit([] {
      std::filesystem::remove(FileName(0));
      std::filesystem::remove(FileName(1));
    });
    return made;
  }();
  return names[which];
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  // The next byte, 0 past the end.
  std::uint8_t Byte() {
    const std::string_view taken = Take(1);
    return taken.empty() ? 0 : static_cast<std::uint8_t>(taken[0]);
  }
  std::size_t TwoBytes() {
    const std::size_t low = Byte();
    return low | static_cast<std::size_t>(Byte()) << 8;
  }
  // Up to count bytes, fewer at the end of the input.
  std::string_view Take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }
  std::size_t Left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

constexpr std::size_t kSignatureSize = 27;
constexpr std::size_t kFieldsSize = 144 - kSignatureSize;
constexpr std::size_t kRecordSize = 68;

// The header: the dump file's signature, then version 266 and empty texts, or the fields'
// 117 bytes from the input (zeros where it ends).
std::string Header(Input& input, bool fromInput) {
  std::string header(reinterpret_cast<const char*>(kDumpSignature.data()), kSignatureSize);
  std::string fields(kFieldsSize, '\0');
  fields[0] = static_cast<char>(kDumpVersion & 0xFF);
  fields[1] = static_cast<char>(kDumpVersion >> 8);
  if (fromInput) {
    const std::string_view given = input.Take(kFieldsSize);
    fields.assign(kFieldsSize, '\0');
    std::copy(given.begin(), given.end(), fields.begin());
  }
  return header + fields;
}

// A header field's text as the file holds it: a length byte and capacity bytes, the length
// above the capacity counting as the capacity, the text ending at its first NUL.
std::string_view FieldText(const std::string& file, std::size_t offset, std::size_t capacity) {
  const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(file[offset]), capacity);
  const std::string_view text(file.data() + offset + 1, length);
  return text.substr(0, text.find('\0'));
}

// The header fields diff names, in the header's order, that differ between the files.
std::vector<std::string> ChangedFields(const std::string& a, const std::string& b) {
  struct Field {
    const char* name;
    std::size_t offset;
    std::size_t capacity;
  };
  constexpr Field kFields[] = {{"model", 29, 10},
                               {"serial number", 40, 10},
                               {"date", 51, 10},
                               {"notes 1", 62, 40},
                               {"notes 2", 103, 40}};
  std::vector<std::string> changed;
  for (const Field& field : kFields) {
    if (FieldText(a, field.offset, field.capacity) != FieldText(b, field.offset, field.capacity)) {
      changed.push_back(field.name);
    }
  }
  if (a.compare(27, 2, b, 27, 2) != 0) changed.push_back("version");
  return changed;
}

std::string Hex(std::uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

std::string Range(std::uint64_t first, std::uint64_t end) {
  return end - first == 1 ? "record " + std::to_string(first + 1)
                          : "records " + std::to_string(first + 1) + "-" + std::to_string(end);
}

// What diff should print after the headers, from a byte-by-byte look at the whole records.
std::string ExpectedRecords(const std::string& a, const std::string& b, bool all, bool& differ) {
  const std::uint64_t countA = (a.size() - 144) / kRecordSize;
  const std::uint64_t countB = (b.size() - 144) / kRecordSize;
  std::string text;
  differ = countA != countB;
  for (std::uint64_t k = 0; k < std::min(countA, countB); ++k) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      const auto before = static_cast<std::uint8_t>(a[144 + k * kRecordSize + i]);
      const auto after = static_cast<std::uint8_t>(b[144 + k * kRecordSize + i]);
      if (before != after) {
        lines.push_back("  offset 0x" + Hex(static_cast<std::uint8_t>(i)) + ": " + Hex(before) +
                        " -> " + Hex(after) + "\n");
      }
    }
    if (lines.empty()) continue;
    differ = true;
    text += "record " + std::to_string(k + 1) + ":\n";
    const std::size_t shown = all ? lines.size() : std::min<std::size_t>(lines.size(), 20);
    for (std::size_t line = 0; line < shown; ++line) text += lines[line];
    if (shown < lines.size())
      text += "  ... and " + std::to_string(lines.size() - shown) + " more\n";
  }
  if (countA > countB) text += "only in " + FileName(0) + ": " + Range(countB, countA) + "\n";
  if (countB > countA) text += "only in " + FileName(1) + ": " + Range(countA, countB) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzMachine machine;
  Input input(data, size);
  const std::uint8_t switches = input.Byte();
  const bool all = (switches & 1) != 0;
  const std::size_t shared = 4u * input.Byte();
  const std::size_t lengthA = input.TwoBytes() % (input.Left() + 1);
  std::string a = Header(input, (switches & 2) != 0);
  std::string b = Header(input, (switches & 4) != 0);
  std::string records;
  for (std::size_t k = 0; k < shared; ++k) {
    records += std::string(kRecordSize, static_cast<char>(k * 7));
  }
  std::string bodyA(input.Take(lengthA));
  std::string bodyB;
  if ((switches & 8) != 0) {
    bodyB = input.Take(input.Left());
  } else {
    bodyB = bodyA;
    while (input.Left() >= 3) {
      const std::size_t at = input.TwoBytes();
      const char byte = static_cast<char>(input.Byte());
      if (at < bodyB.size()) {
        bodyB[at] = byte;
      } else {
        bodyB += byte;
      }
    }
  }
  a += records + bodyA;
  b += records + bodyB;
  WriteFile(FileName(0), a);
  WriteFile(FileName(1), b);

  DumpFileContents contentsA;
  DumpFileContents contentsB;
  host::File fileA;
  host::File fileB;
  if (OpenDumpFileContents(FileName(0), contentsA, fileA) != DumpFileRead::Read ||
      OpenDumpFileContents(FileName(1), contentsB, fileB) != DumpFileRead::Read) {
    fuzz::Fail("a file does not read");
  }
  std::string report;
  const DiffEnd end = WriteDiff({FileName(0), contentsA, fileA}, {FileName(1), contentsB, fileB},
                                all, [&report](std::string_view piece) {
                                  if (piece.empty()) fuzz::Fail("an empty piece of output");
                                  report += piece;
                                  return true;
                                });

  // The headers' lines, then the records'.
  std::string_view rest = report;
  std::vector<std::string> named;
  if (rest.starts_with("headers:\n")) {
    rest.remove_prefix(9);
    while (rest.starts_with("  ")) {
      const std::string_view line = rest.substr(0, rest.find('\n') + 1);
      const std::size_t colon = line.find(": \"");
      if (line.empty() || colon == std::string_view::npos || !line.ends_with("\"\n")) {
        fuzz::PrintBytes("report", report);
        fuzz::Fail("a header line that is not NAME: \"BEFORE\" -> \"AFTER\"");
      }
      named.emplace_back(line.substr(2, colon - 2));
      rest.remove_prefix(line.size());
    }
    if (named.empty()) fuzz::Fail("headers: without a field");
  }
  if (named != ChangedFields(a, b)) {
    fuzz::PrintBytes("report", report);
    fuzz::Fail("not the header fields that differ");
  }
  bool differ = false;
  if (rest != ExpectedRecords(a, b, all, differ)) {
    fuzz::PrintBytes("report", report);
    fuzz::PrintBytes("expected records", ExpectedRecords(a, b, all, differ));
    fuzz::Fail("not the records and offsets that differ");
  }
  if (end != (differ ? DiffEnd::Differ : DiffEnd::Same)) {
    fuzz::Fail("an ending that does not say whether the records differ");
  }
  return 0;
}

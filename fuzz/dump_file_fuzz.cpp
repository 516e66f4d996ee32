// Reading a dump file of any bytes as the download does: the header, its check, its texts,
// then the records through the record source. Findings: a sanitizer's report, and records
// that are not the file's own: exactly its whole 68-byte records after the header, in order,
// as many as RecordCountOfSize counts, and no read error on a sound file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "host/files.h"
#include "link/dump_file.h"
#include "link/record_source.h"

namespace {

// A file of this run's own, removed when the run ends (kept on the heap for the removal).
const std::string& FileName() {
  static const std::string* const name = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kavella-fuzz-dump-" + std::to_string(std::random_device{}()) + ".DMP");
    auto* made = new std::string(path.string());
    std::atexit([] { std::filesystem::remove(FileName()); });
    return made;
  }();
  return *name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzMachine machine;
  {
    std::ofstream file(FileName(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  host::File file = host::File::OpenRead(FileName());
  if (!file.IsOpen()) fuzz::Fail("the file does not open");
  const std::optional<DumpHeader> header = ReadDumpHeaderBytes(file);
  if (header.has_value() != (size >= kDumpHeaderSize)) {
    fuzz::Fail("the header read does not fit the size");
  }
  if (!header) return 0;
  if (std::memcmp(&*header, data, kDumpHeaderSize) != 0) fuzz::Fail("the header is not the file's");
  const DumpHeaderCheck check = CheckDumpHeader(*header);
  if ((check == DumpHeaderCheck::Valid) !=
      (std::memcmp(data, kDumpSignature.data(), kDumpSignature.size()) == 0 &&
       data[27] == (kDumpVersion & 0xFF) && data[28] == (kDumpVersion >> 8))) {
    fuzz::Fail("the header check does not fit the signature and version");
  }
  // The texts as the download selection shows them.
  for (const std::string& text :
       {header->EcrModel.Get(), header->SerialNumber.Get(), header->UploadDate.Get(),
        header->NotesLine1.Get(), header->NotesLine2.Get()}) {
    if (text.size() > kNotesCapacity) fuzz::Fail("a text longer than its field");
  }

  auto buffer = std::make_unique<RecordGroup>();
  RecordSource source(file, *buffer, "FUZZ.DMP");
  std::uint64_t count = 0;
  for (;;) {
    const NextRecordResult next = source.NextRecord();
    if (!next.ok) fuzz::Fail("a read error on a sound file");
    if (!next.present) break;
    const std::size_t at = kDumpHeaderSize + count * kDumpRecordSize;
    if (at + kDumpRecordSize > size ||
        std::memcmp(next.record.bytes.data(), data + at, kDumpRecordSize) != 0) {
      fuzz::Fail("a record that is not the file's");
    }
    ++count;
  }
  if (count != RecordCountOfSize(size)) fuzz::Fail("not every whole record was given");
  return 0;
}

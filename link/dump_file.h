// The dump file: a 144-byte information header that labels one copy of a cash register's
// program and data, then the data as 68-byte records in the order the register sent them.
// These are the byte images and the file rules that creating, appending and reading share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "host/files.h"
#include "text/fixed_string.h"
#include "text/text.h"

constexpr std::size_t kDumpHeaderSize = 144;
constexpr std::size_t kDumpRecordSize = 68;
constexpr std::uint16_t kDumpVersion = 266;
// Records come from the file in groups of up to 512 (34816 bytes); an upload writes each
// record as it is stored.
constexpr std::size_t kRecordsPerGroup = 512;

constexpr std::size_t kEcrModelCapacity = 10;
constexpr std::size_t kNotesCapacity = 40;

// CR LF "Kavella Data Dump File" CR LF EOF.
extern const std::array<std::uint8_t, 27> kDumpSignature;

// The header exactly as it lies in the file; every field is bytes, so there is no padding.
struct DumpHeader {
  std::array<std::uint8_t, 27> Signature;
  std::array<std::uint8_t, 2> Version;  // little-endian
  FixedString<kEcrModelCapacity> EcrModel;
  FixedString<kEcrModelCapacity> SerialNumber;
  FixedString<kEcrModelCapacity> UploadDate;
  FixedString<kNotesCapacity> NotesLine1;
  FixedString<kNotesCapacity> NotesLine2;
};
static_assert(sizeof(DumpHeader) == kDumpHeaderSize);
static_assert(std::is_trivially_copyable_v<DumpHeader>);
static_assert(offsetof(DumpHeader, Version) == 27);
static_assert(offsetof(DumpHeader, EcrModel) == 29);
static_assert(offsetof(DumpHeader, SerialNumber) == 40);
static_assert(offsetof(DumpHeader, UploadDate) == 51);
static_assert(offsetof(DumpHeader, NotesLine1) == 62);
static_assert(offsetof(DumpHeader, NotesLine2) == 103);

// 68 bytes of register data, opaque to the program.
struct DumpRecord {
  std::array<std::uint8_t, kDumpRecordSize> bytes;
  bool operator==(const DumpRecord&) const = default;
};
static_assert(sizeof(DumpRecord) == kDumpRecordSize);
static_assert(std::is_trivially_copyable_v<DumpRecord>);

using RecordGroup = std::array<DumpRecord, kRecordsPerGroup>;
static_assert(sizeof(RecordGroup) == 34816);

// The texts a new dump file's header holds.
struct DumpHeaderTexts {
  std::string ecrModel = {};
  std::string serialNumber = {};
  std::string uploadDate = {};
  std::string notesLine1 = {};
  std::string notesLine2 = {};
};

// A cleared header with the signature, version 266 and the texts, each cut to its field.
DumpHeader MakeDumpHeader(const DumpHeaderTexts& texts);

bool HasDumpSignature(const DumpHeader& header);
std::uint16_t DumpVersion(const DumpHeader& header);

enum class DumpHeaderCheck { Valid, Corrupted, IncorrectVersion };
// The signature first, then the version (which only the download selection looks at).
DumpHeaderCheck CheckDumpHeader(const DumpHeader& header);

// The file rules. None of them shows anything: the operation that calls them reports.
// Writes exactly the 144 header bytes at the file's current position (a new file's start).
[[nodiscard]] bool WriteDumpHeader(host::File& file, const DumpHeader& header);
// One read of 144 bytes; none on an error or when fewer arrive.
[[nodiscard]] std::optional<DumpHeader> ReadDumpHeaderBytes(host::File& file);
// Positions the file at its first record (offset 144), where appending starts.
[[nodiscard]] bool SeekFirstRecord(host::File& file);
// One write of count records at the current position (nothing for 0); false when they could
// not all be written.
[[nodiscard]] bool WriteRecordGroup(host::File& file, const DumpRecord* records, std::size_t count);
// One read of up to 512 records from the current position: the number of whole records
// read (a partial record at the end is dropped, 0 at the end of the data), or -1 on an error.
[[nodiscard]] int ReadRecordGroup(host::File& file, RecordGroup& group);

// The number of records in a dump file of the given size; a remainder is ignored.
std::uint64_t RecordCountOfSize(std::uint64_t fileSize);
// The bytes after the last whole record of a dump file of the given size: a file that was cut
// short or had something added. 0 for one too short for its header.
std::uint64_t PartialRecordBytes(std::uint64_t fileSize);

/*
 * Moves the dump file's header and records between memory and disk as raw byte images, with no
 * conversion. Reads and writes work at the file's current position, so the header goes first and
 * SeekFirstRecord returns to where the records begin. ReadDumpHeaderBytes accepts any 144 bytes;
 * CheckDumpHeader then decides whether they label a usable dump file.
 */
#include "link/dump_file.h"

const std::array<std::uint8_t, 27> kDumpSignature = {
    0x0D, 0x0A, 'K', 'a', 'v', 'e', 'l', 'l', 'a', ' ', 'D',  'a',  't', 'a',
    ' ',  'D',  'u', 'm', 'p', ' ', 'F', 'i', 'l', 'e', 0x0D, 0x0A, 0x1A};

DumpHeader MakeDumpHeader(const DumpHeaderTexts& texts) {
  DumpHeader header{};
  header.Signature = kDumpSignature;
  // Low byte first: 266 is 0x010A, stored as 10 then 1.
  header.Version = {kDumpVersion & 0xFF, kDumpVersion >> 8};
  header.EcrModel.Set(texts.ecrModel);
  header.SerialNumber.Set(texts.serialNumber);
  header.UploadDate.Set(texts.uploadDate);
  header.NotesLine1.Set(texts.notesLine1);
  header.NotesLine2.Set(texts.notesLine2);
  return header;
}

bool HasDumpSignature(const DumpHeader& header) { return header.Signature == kDumpSignature; }

std::uint16_t DumpVersion(const DumpHeader& header) {
  return static_cast<std::uint16_t>(header.Version[0] | header.Version[1] << 8);
}

DumpHeaderCheck CheckDumpHeader(const DumpHeader& header) {
  if (!HasDumpSignature(header)) return DumpHeaderCheck::Corrupted;
  if (DumpVersion(header) != kDumpVersion) return DumpHeaderCheck::IncorrectVersion;
  return DumpHeaderCheck::Valid;
}

bool WriteDumpHeader(host::File& file, const DumpHeader& header) {
  return file.Write(&header, sizeof header);
}

std::optional<DumpHeader> ReadDumpHeaderBytes(host::File& file) {
  DumpHeader header{};
  if (file.Read(&header, sizeof header) != static_cast<long long>(sizeof header)) {
    return std::nullopt;
  }
  return header;
}

bool SeekFirstRecord(host::File& file) { return file.Seek(kDumpHeaderSize); }

bool WriteRecordGroup(host::File& file, const DumpRecord* records, std::size_t count) {
  // A count of 0 succeeds without touching the file or records.
  return count == 0 || file.Write(records, count * kDumpRecordSize);
}

int ReadRecordGroup(host::File& file, RecordGroup& group) {
  const long long bytes = file.Read(group.data(), sizeof group);
  if (bytes < 0) return -1;
  // The division rounds down: 100 bytes give 1 record, and the last 32 are not counted.
  return static_cast<int>(static_cast<std::size_t>(bytes) / kDumpRecordSize);
}

std::uint64_t RecordCountOfSize(std::uint64_t fileSize) {
  // The size test keeps the unsigned subtraction from wrapping. A 290-byte file has 146 bytes
  // after its header: 2 records here, 10 bytes in PartialRecordBytes.
  return fileSize < kDumpHeaderSize ? 0 : (fileSize - kDumpHeaderSize) / kDumpRecordSize;
}

std::uint64_t PartialRecordBytes(std::uint64_t fileSize) {
  return fileSize < kDumpHeaderSize ? 0 : (fileSize - kDumpHeaderSize) % kDumpRecordSize;
}

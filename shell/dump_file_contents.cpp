#include "shell/dump_file_contents.h"

#include "shell/file_trouble.h"

namespace {

// The header's bytes, or none when fewer than a header's arrive; false on a read error.
bool ReadHeader(host::File& file, std::optional<DumpHeader>& header) {
  DumpHeader read{};
  const long long got = file.Read(&read, sizeof read);
  if (got < 0) return false;
  if (got == static_cast<long long>(sizeof read)) header = read;
  return true;
}

}  // namespace

DumpFileRead ReadDumpFileContents(const std::string& name, DumpFileContents& contents) {
  host::File file;
  return OpenDumpFileContents(name, contents, file);
}

DumpFileRead OpenDumpFileContents(const std::string& name, DumpFileContents& contents,
                                  host::File& file) {
  contents = DumpFileContents{};
  file = host::File::OpenRead(name);
  contents.error = file.LastError();
  if (!file.IsOpen()) return DumpFileRead::CannotOpen;
  const long long size = file.Size();
  if (size < 0 || !ReadHeader(file, contents.header)) {
    contents.error = file.LastError();
    return DumpFileRead::CannotRead;
  }
  contents.size = static_cast<std::uint64_t>(size);
  contents.recordCount = RecordCountOfSize(contents.size);
  contents.partialBytes = static_cast<std::size_t>(PartialRecordBytes(contents.size));
  return DumpFileRead::Read;
}

std::string DumpFileReadTrouble(DumpFileRead read, const std::string& name, int error) {
  const DumpFileStep step =
      read == DumpFileRead::CannotOpen ? DumpFileStep::Open : DumpFileStep::ReadRecords;
  return FileTroubleText({step, name, error});
}

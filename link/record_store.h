// Where an upload's records go: each record is written to the dump file as it is stored, before
// the link acknowledges its block, so that every block the register was told had arrived is in
// the file; the end of the data waits until the file is on the disk. A failure is kept as a
// value for the front end to tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/files.h"
#include "link/dump_file.h"
#include "link/dump_file_trouble.h"

class RecordStore {
 public:
  // The records go to file from its first record on (where it is positioned); fileName is the
  // name the user gave, for the trouble.
  RecordStore(host::File& file, const std::string& fileName) : file_(file), fileName_(fileName) {}

  // Writes the record after the ones before. False when that failed: the block then goes
  // unacknowledged.
  [[nodiscard]] bool Store(const DumpRecord& record);
  // Waits until the records written are on the disk. False when they could not be.
  [[nodiscard]] bool Finish();
  // Why the write or the wait failed (WriteRecords, with the system's reason); none before.
  const std::optional<DumpFileTrouble>& Trouble() const { return trouble_; }

 private:
  bool Failed(int error);

  host::File& file_;
  std::string fileName_;
  std::optional<DumpFileTrouble> trouble_;
  std::uint64_t written_ = kDumpHeaderSize;  // the file's size up to the last whole record
};

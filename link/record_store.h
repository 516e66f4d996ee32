// Where an upload's records go: each record is written to the dump file as it is stored, before
// the link acknowledges its block, so that every block the register was told had arrived is in
// the file; the end of the data waits until the file is on the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "host/files.h"
#include "link/dump_file.h"
#include "text/text.h"

class RecordStore {
 public:
  // The records go to file from its first record on (where it is positioned); fileName is for
  // the message, which tell shows the user.
  RecordStore(host::File& file, const ShortString& fileName,
              std::function<void(const ShortString& message)> tell)
      : file_(file), fileName_(fileName), tell_(std::move(tell)) {}

  // Writes the record after the ones before. False when that failed: the block then goes
  // unacknowledged.
  [[nodiscard]] bool Store(const DumpRecord& record);
  // Waits until the records written are on the disk. False when they could not be.
  [[nodiscard]] bool Finish();

 private:
  // Shows "Error writing to " and the name.
  void TellWriteError();

  host::File& file_;
  ShortString fileName_;
  std::function<void(const ShortString& message)> tell_;
  std::uint64_t written_ = kDumpHeaderSize;  // the file's size up to the last whole record
};

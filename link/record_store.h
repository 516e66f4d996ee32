// Where an upload's records go: a buffer of one group (512 records) that is written to the
// dump file in one write each time it is full, and once more with the rest when the register
// has sent its last block.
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
  RecordStore(host::File& file, RecordGroup& buffer, const ShortString& fileName,
              std::function<void(const ShortString& message)> tell)
      : file_(file), buffer_(buffer), fileName_(fileName), tell_(std::move(tell)) {}

  // Keeps the record; the 512th of a group writes the group. False when that write failed.
  [[nodiscard]] bool Store(const DumpRecord& record);
  // Writes the records still held (none: nothing is written). False when that failed.
  [[nodiscard]] bool Finish();

 private:
  // One write of the records held, which are dropped either way; a failure shows "Error
  // writing to " and the name, and cuts off what the write left of the group, so that the
  // file keeps whole groups only.
  [[nodiscard]] bool WriteGroup();

  host::File& file_;
  RecordGroup& buffer_;
  ShortString fileName_;
  std::function<void(const ShortString& message)> tell_;
  std::uint16_t count_ = 0;
  std::uint64_t written_ = kDumpHeaderSize;  // the file's size up to the last whole group
};

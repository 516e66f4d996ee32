// The download's record source: the records of an open dump file, read ahead from the file's
// current position (just after the header) in groups of up to 512 and given out one by one
// for the blocks of the exchange.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "host/files.h"
#include "link/dump_file.h"
#include "link/link_protocol.h"
#include "text/text.h"

class RecordSource {
 public:
  // Reads file into buffer; fileName is the name the user knows the file by, for the message,
  // which tell shows the user.
  RecordSource(host::File& file, RecordGroup& buffer, const ShortString& fileName,
               std::function<void(const ShortString& message)> tell)
      : file_(file), buffer_(buffer), fileName_(fileName), tell_(std::move(tell)) {}

  // The next record, reading the next group when the one held is used up; not present once a
  // read gives no whole record. A read error shows "Error reading from " and the name and
  // gives not ok.
  NextRecordResult NextRecord();

  // The whole records that the last read brought, and the slot of the next one to give.
  std::uint16_t RecordsRead() const { return recordsRead_; }
  std::uint16_t RecordIndex() const { return recordIndex_; }

 private:
  host::File& file_;
  RecordGroup& buffer_;
  ShortString fileName_;
  std::function<void(const ShortString& message)> tell_;
  std::uint16_t recordsRead_ = 0;
  std::uint16_t recordIndex_ = 0;
};

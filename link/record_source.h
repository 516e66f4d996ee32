// The download's record source: the records of an open dump file, read ahead from the file's
// current position (just after the header) in groups of up to 512 and given out one by one
// for the blocks of the exchange. A read that fails is kept as a value for the front end to
// tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/files.h"
#include "link/dump_file.h"
#include "link/dump_file_trouble.h"
#include "link/link_protocol.h"

class RecordSource {
 public:
  // Reads file into buffer; fileName is the name the user gave, for the trouble.
  RecordSource(host::File& file, RecordGroup& buffer, const std::string& fileName)
      : file_(file), buffer_(buffer), fileName_(fileName) {}

  // The next record, reading the next group when the one held is used up; not present once a
  // read gives no whole record. A read error gives not ok and is kept as the trouble.
  NextRecordResult NextRecord();
  // Why a read failed (ReadRecords, with the system's reason); none before.
  const std::optional<DumpFileTrouble>& Trouble() const { return trouble_; }

  // The whole records that the last read brought, and the slot of the next one to give.
  std::uint16_t RecordsRead() const { return recordsRead_; }
  std::uint16_t RecordIndex() const { return recordIndex_; }

 private:
  host::File& file_;
  RecordGroup& buffer_;
  std::string fileName_;
  std::optional<DumpFileTrouble> trouble_;
  std::uint16_t recordsRead_ = 0;
  std::uint16_t recordIndex_ = 0;
};

/*
 * Hands out buffered records one at a time and refills the buffer when it runs out.
 */
#include "link/record_source.h"

NextRecordResult RecordSource::NextRecord() {
  NextRecordResult next;
  // Both counters start at 0, so the first call reads; after a failed read they stay equal.
  if (recordIndex_ == recordsRead_ || recordsRead_ == 0) {
    const int records = ReadRecordGroup(file_, buffer_);
    if (records < 0) {
      trouble_ = DumpFileTrouble{
          .step = DumpFileStep::ReadRecords, .path = fileName_, .error = file_.LastError()};
      next.ok = false;
      return next;
    }
    recordsRead_ = static_cast<std::uint16_t>(records);
    recordIndex_ = 0;
  }
  if (recordIndex_ < recordsRead_) {
    next.present = true;
    next.record = buffer_[recordIndex_++];
  }
  return next;
}

/*
 * Gathers records in a buffer and writes them a group at a time; Finish writes the last, partly
 * filled group.
 */
#include "transfer/record_store.h"

#include "screen/message_box.h"

bool RecordStore::Store(const DumpRecord& record) {
  buffer_[count_++] = record;
  return count_ < kRecordsPerGroup || WriteGroup();
}

bool RecordStore::Finish() { return WriteGroup(); }

bool RecordStore::WriteGroup() {
  const bool written = WriteRecordGroup(file_, buffer_.data(), count_);
  // Cleared after a failed write too, so count_ stays a valid index for Store.
  count_ = 0;
  if (!written) MessageBox("Error writing to " + ShortenText(fileName_, 44));
  return written;
}

#include "link/record_store.h"

#include "host/utf8.h"

bool RecordStore::Store(const DumpRecord& record) {
  buffer_[count_++] = record;
  return count_ < kRecordsPerGroup || WriteGroup();
}

bool RecordStore::Finish() { return WriteGroup(); }

bool RecordStore::WriteGroup() {
  const bool written = WriteRecordGroup(file_, buffer_.data(), count_);
  if (written) {
    written_ += std::uint64_t{count_} * kDumpRecordSize;
  } else {
    // A write cut short by a full disk leaves part of the group, perhaps a torn record. The
    // failed write is reported either way, so a cut that fails too adds nothing to tell.
    static_cast<void>(file_.Truncate(written_));
    tell_("Error writing to " + ShortenText(host::NameForScreen(fileName_), 44));
  }
  count_ = 0;
  return written;
}

#include "link/record_store.h"

#include "host/utf8.h"

bool RecordStore::Store(const DumpRecord& record) {
  if (WriteRecordGroup(file_, &record, 1)) {
    written_ += kDumpRecordSize;
    return true;
  }
  // A write cut short by a full disk may leave a torn record. The failed write is reported
  // either way, so a cut that fails too adds nothing to tell.
  static_cast<void>(file_.Truncate(written_));
  static_cast<void>(file_.Seek(written_));
  TellWriteError();
  return false;
}

bool RecordStore::Finish() {
  if (file_.Sync()) return true;
  TellWriteError();
  return false;
}

void RecordStore::TellWriteError() {
  tell_("Error writing to " + ShortenText(host::NameForScreen(fileName_), 44));
}

#include "link/record_store.h"

bool RecordStore::Store(const DumpRecord& record) {
  if (WriteRecordGroup(file_, &record, 1)) {
    written_ += kDumpRecordSize;
    return true;
  }
  const int error = file_.LastError();
  // A write cut short by a full disk may leave a torn record. The failed write is reported
  // either way, so a cut that fails too adds nothing to tell.
  static_cast<void>(file_.Truncate(written_));
  static_cast<void>(file_.Seek(written_));
  return Failed(error);
}

bool RecordStore::Finish() { return file_.Sync() || Failed(file_.LastError()); }

bool RecordStore::Failed(int error) {
  trouble_ = DumpFileTrouble{.step = DumpFileStep::WriteRecords, .path = fileName_, .error = error};
  return false;
}

#include "transfer/incomplete_dump_file.h"

#include "host/files.h"

namespace {
// The one upload under way, for the way out that does not unwind.
IncompleteDumpFile* current = nullptr;
}  // namespace

IncompleteDumpFile::IncompleteDumpFile(const ShortString& path) : path_(path) { current = this; }

IncompleteDumpFile::~IncompleteDumpFile() {
  if (current == this) current = nullptr;
  // On the way out there is no one left to tell when the file cannot be removed.
  if (pending_) static_cast<void>(host::EraseFile(path_));
}

void IncompleteDumpFile::Keep() { pending_ = false; }

bool IncompleteDumpFile::Remove() {
  pending_ = false;
  return host::EraseFile(path_);
}

void RemoveIncompleteDumpFile() {
  if (current == nullptr) return;
  IncompleteDumpFile* file = current;
  current = nullptr;
  static_cast<void>(file->Remove());
}

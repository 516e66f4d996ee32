#include "link/incomplete_dump_file.h"

#include "host/files.h"

IncompleteDumpFile::IncompleteDumpFile(const ShortString& path) : path_(path) {}

IncompleteDumpFile::~IncompleteDumpFile() {
  // On the way out there is no one left to tell when the file cannot be removed.
  if (pending_) static_cast<void>(host::EraseFile(path_));
}

void IncompleteDumpFile::Keep() { pending_ = false; }

bool IncompleteDumpFile::Remove() {
  pending_ = false;
  return host::EraseFile(path_);
}

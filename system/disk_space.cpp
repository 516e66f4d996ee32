#include "system/disk_space.h"

#include "host/file_system.h"

bool DiskSpaceOf(const ShortString& path, DiskSpace& space) {
  host::FreeSpace free;
  if (!host::QueryFreeSpace(path, free)) return false;
  space = {.freeBytes = free.bytes, .mountPoint = free.mountPoint};
  return true;
}

ShortString CurrentDirectory() { return host::CurrentDirectory(); }

ShortString CurrentDumpPath() {
  constexpr std::size_t kDumpPathCapacity = 79;
  const ShortString directory = CurrentDirectory();
  return directory.size() <= kDumpPathCapacity ? directory : ".";
}

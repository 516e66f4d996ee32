/*
 * Turns the host layer's free-space and directory answers into the forms the header declares.
 */
#include "system/disk_space.h"

#include "host/file_system.h"

std::optional<DiskSpace> DiskSpaceOf(const ShortString& path) {
  const std::optional<host::FreeSpace> free = host::QueryFreeSpace(path);
  if (!free) return std::nullopt;
  return DiskSpace{.freeBytes = free->bytes, .mountPoint = free->mountPoint};
}

ShortString CurrentDirectory() { return host::CurrentDirectory(); }

ShortString CurrentDumpPath() {
  constexpr std::size_t kDumpPathCapacity = 79;
  const ShortString directory = CurrentDirectory();
  // A 79-character name is still returned whole; one of 80 becomes ".".
  return directory.size() <= kDumpPathCapacity ? directory : ".";
}

/*
 * Passes on the host's answers about free space and the current directory, adding the length limit
 * of a dump path.
 */
#include "system/disk_space.h"

#include "host/file_system.h"

std::optional<DiskSpace> DiskSpaceOf(const std::string& path) {
  const std::optional<host::FreeSpace> free = host::QueryFreeSpace(path);
  if (!free) return std::nullopt;
  return DiskSpace{.freeBytes = free->bytes, .mountPoint = free->mountPoint};
}

std::string CurrentDirectory() { return host::CurrentDirectory(); }

std::string CurrentDumpPath() {
  constexpr std::size_t kDumpPathCapacity = 79;
  const std::string directory = CurrentDirectory();
  // 79 characters are still kept, 80 give ".".
  return directory.size() <= kDumpPathCapacity ? directory : ".";
}

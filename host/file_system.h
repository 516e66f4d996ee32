// The file-system services that DOS gave the dialogs: the current directory, and the space
// free to this user on the file system that holds a path, with that file system's mount point
// (what stands for a drive here).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The current working directory; empty when the system cannot give it (it was removed).
std::string CurrentDirectory();

struct FreeSpace {
  std::uint64_t bytes = 0;  // free to this user, not to the superuser
  std::string mountPoint;
};

// The free space on the file system of path's nearest existing directory: path itself, or the
// first parent that exists and is a directory (the current directory for an empty path or a
// relative one that runs out). None when the system cannot tell.
[[nodiscard]] std::optional<FreeSpace> QueryFreeSpace(const std::string& path);

}  // namespace host

// The free space of a drive and the current directory, as the dialogs ask for them. There
// are no drives here: the file system that holds a path stands for one, named by its mount
// point.
#pragma once

#include <cstdint>
#include <optional>

#include "text/text.h"

struct DiskSpace {
  std::uint64_t freeBytes = 0;  // free to the user
  std::string mountPoint;
};

// The space on the file system of path's nearest existing directory (the current directory
// for an empty path); none when the system cannot tell.
[[nodiscard]] std::optional<DiskSpace> DiskSpaceOf(const std::string& path);

// The current directory; empty when the system cannot give it.
std::string CurrentDirectory();
// The current directory as the dialogs put it in place of an empty dump path: "." when its
// name is longer than a dump path's 79 characters, since a cut name would be another
// directory.
std::string CurrentDumpPath();

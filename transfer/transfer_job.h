// What a dialog hands to a transfer screen. An upload's dump file has been created with the
// job's information header; a download's is the file the user picked, whose header the
// download reads again when it begins.
#pragma once

#include <cstddef>

#include "link/dump_file.h"
#include "text/text.h"

constexpr std::size_t kDumpFileNameCapacity = 127;

struct UploadJob {
  std::string path;  // at most kDumpFileNameCapacity characters
  DumpHeader header{};
};

struct DownloadJob {
  std::string path;
};

// A dump file read for looking into rather than for sending: its size, its header when the
// file is long enough to hold one, and, when asked for, all its records. The body is read in
// groups of 512 records, so a large file costs a few dozen reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/dump_file.h"

struct DumpFileContents {
  std::uint64_t size = 0;
  std::optional<DumpHeader> header;  // none when the file is shorter than a header
  std::uint64_t recordCount = 0;
  std::vector<DumpRecord> records;  // filled only when asked for
  std::size_t partialBytes = 0;     // the bytes after the last whole record
  int error = 0;                    // the system's reason when the file could not be read
};

enum class DumpFileRead { Read, CannotOpen, CannotRead };

// Reads the named file into contents; withRecords reads the body too, of a file with a dump
// file's signature only (any other file may be of any size, and its bytes are no records). A
// file too short for a header is read (it has no header); only a failure of the system is not.
[[nodiscard]] DumpFileRead ReadDumpFileContents(const std::string& name, bool withRecords,
                                                DumpFileContents& contents);

// What stops a command from reading the file: "cannot open NAME: " or "cannot read NAME: " and
// the system's reason for error.
std::string DumpFileReadTrouble(DumpFileRead read, const std::string& name, int error);

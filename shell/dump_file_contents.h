// A dump file read for looking into rather than for sending: its size and its header when the
// file is long enough to hold one. For comparing, the file is left open at its first record, so
// that its records can be read a group of 512 at a time and a file of any size costs no more
// memory than one group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/files.h"
#include "link/dump_file.h"

struct DumpFileContents {
  std::uint64_t size = 0;
  std::optional<DumpHeader> header;  // none when the file is shorter than a header
  std::uint64_t recordCount = 0;     // as the size counts them
  std::size_t partialBytes = 0;      // the bytes after the last whole record
  int error = 0;                     // the system's reason when the file could not be read
};

enum class DumpFileRead { Read, CannotOpen, CannotRead };

// Reads the named file's size and header into contents. A file too short for a header is read
// (it has no header); only a failure of the system is not.
[[nodiscard]] DumpFileRead ReadDumpFileContents(const std::string& name,
                                                DumpFileContents& contents);

// The same, and on Read leaves file open at the first record (right after the header, or at
// the end of a file too short for one).
[[nodiscard]] DumpFileRead OpenDumpFileContents(const std::string& name, DumpFileContents& contents,
                                                host::File& file);

// What stops a command from reading the file: "cannot open NAME: " or "cannot read NAME: " and
// the system's reason for error.
std::string DumpFileReadTrouble(DumpFileRead read, const std::string& name, int error);

// Two dump files compared record by record, the first against the second: the records at the
// same position whose bytes differ, with each changed byte, and the records past the shorter
// file's end. The headers' differences are kept apart: they label the copy, they are not it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/dump_file_contents.h"

struct HeaderChange {
  std::string field;  // as info labels it
  std::string before;
  std::string after;
};

struct ByteChange {
  std::uint8_t offset;  // in the record
  std::uint8_t before;
  std::uint8_t after;
};

struct RecordChange {
  std::uint64_t record;  // counted from 0, the first after the header
  std::vector<ByteChange> bytes;
};

struct DumpComparison {
  std::vector<HeaderChange> header;
  std::vector<RecordChange> records;
  std::uint64_t recordsBefore = 0;
  std::uint64_t recordsAfter = 0;

  bool RecordsDiffer() const { return !records.empty() || recordsBefore != recordsAfter; }
};

// Both files were read with their headers and records.
DumpComparison CompareDumps(const DumpFileContents& before, const DumpFileContents& after);

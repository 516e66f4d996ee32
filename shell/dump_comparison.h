// Two dump files compared record by record, the first against the second: the records at the
// same position whose bytes differ, with each changed byte, and the records past the shorter
// file's end. The headers' differences are kept apart: they label the copy, they are not it.
// The records are read a group at a time from both files, and each changed record is handed on
// as it is found, so that files of any size are compared in the memory of two groups.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/files.h"
#include "link/dump_file.h"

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

// The text fields that differ, in the header's order, then the version.
std::vector<HeaderChange> CompareHeaders(const DumpHeader& before, const DumpHeader& after);

// One file's records: the file open at its first record, and how many its size counted when
// it was opened (the records past the other file's end are counted, not read).
struct ComparedRecords {
  host::File& file;
  std::uint64_t recordCount;
};

enum class RecordComparisonEnd { Compared, CannotReadBefore, CannotReadAfter, Stopped };

struct RecordComparison {
  RecordComparisonEnd end = RecordComparisonEnd::Compared;
  std::uint64_t changedRecords = 0;
  std::uint64_t recordsBefore = 0;
  std::uint64_t recordsAfter = 0;

  bool RecordsDiffer() const { return changedRecords != 0 || recordsBefore != recordsAfter; }
};

// Takes each changed record, in the files' order; false stops the comparison.
using RecordChangeSink = std::function<bool(const RecordChange&)>;

// Reads both files to the shorter one's end (what was read is what is compared, should a file
// grow or shrink meanwhile) and counts the longer one's remaining records from its size. The
// counts are those up to where a read failed or the sink stopped it.
[[nodiscard]] RecordComparison CompareRecords(ComparedRecords before, ComparedRecords after,
                                              const RecordChangeSink& changed);

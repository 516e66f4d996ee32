/*
 * Compares two dumps already in memory. Headers are compared by field and version, records by
 * position, so a record inserted in the middle makes the later ones differ too unless their bytes
 * happen to match.
 */
#include "shell/dump_comparison.h"

#include <algorithm>
#include <cstring>

#include "shell/header_fields.h"

namespace {

std::vector<HeaderChange> CompareHeaders(const DumpHeader& before, const DumpHeader& after) {
  std::vector<HeaderChange> changes;
  const auto fieldsBefore = HeaderFields(before);
  const auto fieldsAfter = HeaderFields(after);
  // Both arrays list the same fields in the same order, so one index pairs them.
  for (std::size_t i = 0; i < fieldsBefore.size(); ++i) {
    if (fieldsBefore[i].text != fieldsAfter[i].text) {
      changes.push_back(
          {std::string(fieldsBefore[i].name), fieldsBefore[i].text, fieldsAfter[i].text});
    }
  }
  // The version is not among the text fields and needs its own comparison.
  if (DumpVersion(before) != DumpVersion(after)) {
    changes.push_back(
        {"version", std::to_string(DumpVersion(before)), std::to_string(DumpVersion(after))});
  }
  return changes;
}

}  // namespace

DumpComparison CompareDumps(const DumpFileContents& before, const DumpFileContents& after) {
  DumpComparison comparison;
  if (before.header && after.header)
    comparison.header = CompareHeaders(*before.header, *after.header);
  comparison.recordsBefore = before.records.size();
  comparison.recordsAfter = after.records.size();
  // With 5 records before and 3 after, records 0 to 2 are compared; the other two show only in the
  // counts.
  const std::size_t common = std::min(before.records.size(), after.records.size());
  for (std::size_t k = 0; k < common; ++k) {
    const auto& a = before.records[k].bytes;
    const auto& b = after.records[k].bytes;
    // Most records of two copies of one register are the same: one compare passes them.
    if (std::memcmp(a.data(), b.data(), kDumpRecordSize) == 0) continue;
    RecordChange change{.record = k, .bytes = {}};
    for (std::size_t i = 0; i < kDumpRecordSize; ++i) {
      // The offset is kept in 8 bits, which is enough only for records of up to 256 bytes.
      if (a[i] != b[i]) change.bytes.push_back({static_cast<std::uint8_t>(i), a[i], b[i]});
    }
    comparison.records.push_back(std::move(change));
  }
  return comparison;
}

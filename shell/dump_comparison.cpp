#include "shell/dump_comparison.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "shell/header_fields.h"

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

RecordComparison CompareRecords(ComparedRecords before, ComparedRecords after,
                                const RecordChangeSink& changed) {
  RecordComparison comparison;
  const auto groupBefore = std::make_unique<RecordGroup>();
  const auto groupAfter = std::make_unique<RecordGroup>();
  // Each read is of a whole group unless the file ends: a short group is its last.
  bool beforeEnded = false;
  bool afterEnded = false;
  while (!beforeEnded && !afterEnded) {
    const int gotBefore = ReadRecordGroup(before.file, *groupBefore);
    if (gotBefore < 0) {
      comparison.end = RecordComparisonEnd::CannotReadBefore;
      return comparison;
    }
    const int gotAfter = ReadRecordGroup(after.file, *groupAfter);
    if (gotAfter < 0) {
      comparison.end = RecordComparisonEnd::CannotReadAfter;
      return comparison;
    }
    const int common = std::min(gotBefore, gotAfter);
    for (int k = 0; k < common; ++k) {
      const auto& a = (*groupBefore)[k].bytes;
      const auto& b = (*groupAfter)[k].bytes;
      // Most records of two copies of one register are the same: one compare passes them.
      if (std::memcmp(a.data(), b.data(), kDumpRecordSize) == 0) continue;
      RecordChange change{.record = comparison.recordsBefore + k, .bytes = {}};
      for (std::size_t i = 0; i < kDumpRecordSize; ++i) {
        if (a[i] != b[i]) change.bytes.push_back({static_cast<std::uint8_t>(i), a[i], b[i]});
      }
      ++comparison.changedRecords;
      if (!changed(change)) {
        comparison.end = RecordComparisonEnd::Stopped;
        return comparison;
      }
    }
    comparison.recordsBefore += static_cast<std::uint64_t>(gotBefore);
    comparison.recordsAfter += static_cast<std::uint64_t>(gotAfter);
    beforeEnded = gotBefore < static_cast<int>(kRecordsPerGroup);
    afterEnded = gotAfter < static_cast<int>(kRecordsPerGroup);
  }
  if (!beforeEnded) {
    comparison.recordsBefore = std::max(comparison.recordsBefore, before.recordCount);
  }
  if (!afterEnded) {
    comparison.recordsAfter = std::max(comparison.recordsAfter, after.recordCount);
  }
  return comparison;
}

/*
 * Writes a dump file front to back through one open file, asking the callback for each record by
 * its index.
 */
#include "tests/support/dump_file_writer.h"

#include <gtest/gtest.h>

void WriteDumpFile(const std::string& name, int records, int extra, DumpRecord (*record)(int)) {
  host::File file = host::File::Create(name);
  // A failed ASSERT_TRUE returns from this helper only; the calling test runs on.
  ASSERT_TRUE(WriteDumpHeader(
      file,
      MakeDumpHeader({.ecrModel = "ER-3100", .serialNumber = "1", .uploadDate = "01.02.1994"})));
  for (int k = 0; k < records; ++k) {
    const DumpRecord made = record(k);
    ASSERT_TRUE(WriteRecordGroup(file, &made, 1));
  }
  const std::string tail(static_cast<std::size_t>(extra), '\x1A');
  ASSERT_TRUE(file.Write(tail.data(), tail.size()));
}

// Dump files for the tests of the download: a valid header, then records made by the test,
// each written as a group of its own, and any bytes after the last whole record.
#pragma once

#include <string>

#include "link/dump_file.h"

// Writes `records` records, record(0) first, and `extra` end-of-file bytes after them; a step
// that fails fails the test.
void WriteDumpFile(const std::string& name, int records, int extra, DumpRecord (*record)(int));

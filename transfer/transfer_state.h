// The transfer layer's program-wide state: the name of the dump file that a dialog created or
// picked and that the upload or download screen then transfers, and the header buffer that
// the dialogs fill and read.
#pragma once

#include <cstddef>

#include "link/dump_file.h"
#include "text/text.h"

constexpr std::size_t kDumpFileNameCapacity = 127;

struct TransferState {
  ShortString DumpFileName;  // at most kDumpFileNameCapacity characters
  DumpHeader Header{};
  // The dump file that an upload is filling (or whose header waits for the user to begin),
  // until it is complete or the user has chosen to keep it: were the program ended meanwhile,
  // it would hold part of the register's data and later pass for a whole dump. Empty when
  // there is none.
  ShortString IncompleteDumpFile;
};

TransferState& Transfer();
// A fresh start: no dump file named, the header buffer all zeros.
void ResetTransferState();
// On the program's way out when it is ended from outside (SIGTERM and the like): removes the
// incomplete dump file of an upload that was under way, as Yes to the delete question would.
// The register still holds its data. A failure shows nothing.
void RemoveIncompleteDumpFile();

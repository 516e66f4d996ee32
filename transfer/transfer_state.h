// The transfer layer's program-wide state: the name of the dump file that a dialog created or
// picked and that the upload or download screen then transfers, and the header buffer that
// the dialogs fill and read.
#pragma once

#include <cstddef>

#include "screen/text.h"
#include "transfer/dump_file.h"

constexpr std::size_t kDumpFileNameCapacity = 127;

struct TransferState {
  ShortString DumpFileName;  // at most kDumpFileNameCapacity characters
  DumpHeader Header{};
};

TransferState& Transfer();
// A fresh start: no dump file named, the header buffer all zeros.
void ResetTransferState();

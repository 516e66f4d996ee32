#include "transfer/transfer_state.h"

#include "host/files.h"

namespace {
TransferState state;
}  // namespace

TransferState& Transfer() { return state; }

void ResetTransferState() { state = TransferState{}; }

void RemoveIncompleteDumpFile() {
  if (state.IncompleteDumpFile.empty()) return;
  // On the way out there is no one left to tell when the file cannot be removed.
  static_cast<void>(host::EraseFile(state.IncompleteDumpFile));
  state.IncompleteDumpFile.clear();
}

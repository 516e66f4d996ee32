#include "transfer/transfer_state.h"

#include "host/files.h"

namespace {
TransferState state;
}  // namespace

TransferState& Transfer() { return state; }

void ResetTransferState() { state = TransferState{}; }

void RemoveIncompleteDumpFile() {
  if (state.IncompleteDumpFile.empty()) return;
  host::EraseFile(state.IncompleteDumpFile);
  state.IncompleteDumpFile.clear();
}

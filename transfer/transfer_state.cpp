#include "transfer/transfer_state.h"

namespace {
TransferState state;
}  // namespace

TransferState& Transfer() { return state; }

void ResetTransferState() { state = TransferState{}; }

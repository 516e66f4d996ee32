/*
 * Keeps one shared state, handed out by reference, reset by assignment.
 */
#include "system/system_state.h"

namespace {
SystemState state;
}  // namespace

SystemState& TheSystemState() { return state; }

void ResetSystemState() { state = SystemState{}; }

/*
 * Holds the single ControlsState; a reset assigns an empty one.
 */
#include "controls/controls_state.h"

namespace {
ControlsState state;
}  // namespace

ControlsState& TheControlsState() { return state; }

void ResetControlsState() { state = ControlsState{}; }

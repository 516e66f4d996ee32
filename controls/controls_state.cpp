#include "controls/controls_state.h"

#include "controls/menu.h"

namespace {
ControlsState state;
}  // namespace

// Bound to the state at constant initialization, so usable from the start of the program.
Menu*& CurrentMenu = state.currentMenu;

ControlsState& TheControlsState() { return state; }

void ResetControlsState() {
  while (CurrentMenu != nullptr) DisposeMenu();
  state = ControlsState{};
}

// The controls layer's mutable state in one place: the stack of open menus, whose top is
// CurrentMenu.
#pragma once

#include <deque>

#include "controls/menu.h"

struct ControlsState {
  // Oldest first. A deque keeps each menu in place while menus are pushed and popped at its
  // end, so that CurrentMenu stays valid until its menu is disposed of.
  std::deque<Menu> menus;
};

ControlsState& TheControlsState();
// A fresh start: every open menu freed (the screen is not touched).
void ResetControlsState();

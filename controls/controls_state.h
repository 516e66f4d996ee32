// The controls layer's mutable state in one place: the stack of open menus. CurrentMenu refers
// into it.
#pragma once

struct Menu;

struct ControlsState {
  Menu* currentMenu = nullptr;
};

ControlsState& TheControlsState();
// A fresh start: every open menu freed (the screen is not touched).
void ResetControlsState();

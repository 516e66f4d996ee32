// The controls layer's mutable state in one place: the stack of open menus and the arrow key
// that a pull-down handed to the bar below it. CurrentMenu and PendingMenuKey refer into it.
#pragma once

#include "host/key_queue.h"

struct Menu;

struct ControlsState {
  Menu* currentMenu = nullptr;
  host::KeyCode pendingMenuKey = 0;
};

ControlsState& TheControlsState();
// A fresh start: every open menu freed (the screen is not touched), no key pending.
void ResetControlsState();

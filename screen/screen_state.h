// The screen layer's mutable state in one place: the two save stacks and the screen taken
// over, the open windows, the colour scheme, the switches from the command line and the
// two-step key read's pending scan code. The program-wide names
// (Scheme, SoundEffects, SnowCheck) refer into it.
#pragma once

#include <cstdint>

#include "host/text_memory.h"
#include "screen/colour_scheme.h"

// The entries of the three heap stacks, known only where they are pushed and popped.
struct CellRun;
struct SavedRect;
struct WindowEntry;

// The user's screen while the program has it: the cursor as it was and the taken-over flag
// (the cells are the oldest cell-stack entry).
struct UserScreen {
  bool takenOver = false;
  int cursorColumn = 0;
  int cursorRow = 0;
  host::CursorShape cursorShape = host::CursorShape::Underline;
};

struct ScreenState {
  CellRun* cellStack = nullptr;
  SavedRect* rectStack = nullptr;
  UserScreen userScreen;
  WindowEntry* windowStack = nullptr;
  ColourScheme scheme = kColourScheme;
  bool soundEffects = false;
  bool snowCheck = false;
  // The scan code of an extended key whose 0 the two-step read has given; 0 when none.
  std::uint8_t pendingScanCode = 0;
};

ScreenState& TheScreenState();
// A fresh start: the stacks freed without restoring anything, no window open, no screen taken
// over, the colour scheme, sound and snow check off.
void ResetScreenState();

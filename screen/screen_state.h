// The screen layer's mutable state in one place: the two save stacks and the screen taken
// over, the open windows, the colour scheme and the switches from the command line. The
// program-wide names (Scheme, SoundEffects) refer into it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/text_memory.h"
#include "screen/colour_scheme.h"

// A saved rectangle: its cells line by line, width cells each.
struct SavedRect {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<host::Cell> cells;
};

// An open window: the top-left corner of the area it saved.
struct WindowEntry {
  int col = 0;
  int row = 0;
};

// The user's screen while the program has it: the cursor as it was and the taken-over flag
// (the cells are the oldest cell-stack entry).
struct UserScreen {
  bool takenOver = false;
  int cursorColumn = 0;
  int cursorRow = 0;
  host::CursorShape cursorShape = host::CursorShape::Underline;
};

struct ScreenState {
  // The three stacks, newest last.
  std::vector<std::vector<host::Cell>> cellStack;
  std::vector<SavedRect> rectStack;
  UserScreen userScreen;
  std::vector<WindowEntry> windowStack;
  ColourScheme scheme = kColourScheme;
  bool soundEffects = false;
};

ScreenState& TheScreenState();
// A fresh start: the stacks emptied without restoring anything, no window open, no screen taken
// over, the colour scheme the colour one and the sound off.
void ResetScreenState();

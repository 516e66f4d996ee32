// Framed, shadowed windows that save what they cover and put it back when closed, newest
// first; and the frame drawer, plain or growing from the centre, that they are drawn with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/rect.h"

// Eight sets of frame characters: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right. Set numbers run 1-8 and wrap (0 is set 8, 9 is set 1).
extern const std::array<std::array<char, 8>, 8> FrameSets;

// How a frame is drawn: its set of characters (1-8, wrapping), the attributes of the frame and
// of the interior, and whether it casts a shadow.
struct FrameStyle {
  int frameSet = 1;
  std::uint8_t frameAttr = 0;
  std::uint8_t fillAttr = 0;
  bool shadow = false;
};

// Draws the frame whose corners are the rectangle's in frameAttr, the shadow (attribute 07h on
// two columns to the right and one row below, characters kept) when asked for, and blanks the
// interior in fillAttr. Saves nothing.
void DrawFrame(const Rect& frame, const FrameStyle& style);
// The same end result as DrawFrame, reached by ever larger frames from the centre out, about
// 30 ms a step; keys typed meanwhile are dropped.
void ExplodeFrame(const Rect& frame, const FrameStyle& style);

// How a window looks: the interior's attribute, the frame's set (1-8) and attribute, and
// whether the frame grows from the centre.
struct WindowStyle {
  std::uint8_t fillAttr = 0;
  int frameSet = 1;
  std::uint8_t frameAttr = 0;
  bool explode = false;
};

// The interior of an open window, from which what the window holds is placed: column 1, row 1
// is its top-left cell, and row 0 the frame's top line, where a title stands.
struct WindowInterior {
  Rect area;
  // The screen column of the window's column, and the screen row of its row.
  constexpr int Column(int column) const { return area.left + column - 1; }
  constexpr int Row(int row) const { return area.top + row - 1; }
};

// Opens a window whose interior is the rectangle: saves the area from (left - 1, top - 1) to
// (right + 3, bottom + 2), plays the opening sound, draws the frame with its shadow and blanks
// the interior; gives back the interior. Stops the program with error 230 when memory is
// exhausted.
WindowInterior OpenWindow(const Rect& interior, const WindowStyle& style);
// Closes the newest window: plays the closing sound and puts back what it covered. Nothing when
// no window is open.
void CloseWindow();
std::size_t WindowStackSize();
// Forgets every open window without restoring anything: a fresh start.
void DiscardWindows();

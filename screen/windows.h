// Framed, shadowed windows that save what they cover and put it back when closed, newest
// first; and the frame drawer, plain or growing from the centre, that they are drawn with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Eight sets of frame characters: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right. Set numbers run 1-8 and wrap (0 is set 8, 9 is set 1).
extern const std::array<std::array<char, 8>, 8> FrameSets;

// Draws the frame whose corners are (left, top) and (right, bottom) in frameAttr, the shadow
// (attribute 07h on two columns to the right and one row below, characters kept) when shadow
// is set, and blanks the interior in fillAttr. Saves nothing.
void DrawFrame(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t frameSet, std::uint8_t frameAttr, std::uint8_t fillAttr, bool shadow);
// The same end result as DrawFrame, reached by ever larger frames from the centre out, about
// 30 ms a step; keys typed meanwhile are dropped.
void ExplodeFrame(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                  std::uint8_t frameSet, std::uint8_t frameAttr, std::uint8_t fillAttr,
                  bool shadow);

// Opens a window whose interior is (left, top)-(right, bottom): saves the area from
// (left - 1, top - 1) to (right + 3, bottom + 2), plays the opening sound, draws the frame with
// its shadow and blanks the interior. Stops the program with error 230 when memory is
// exhausted.
void OpenWindow(bool explode, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                std::uint8_t bottom, std::uint8_t fillAttr, std::uint8_t frameSet,
                std::uint8_t frameAttr);
// Closes the newest window: plays the closing sound and puts back what it covered. Nothing when
// no window is open.
void CloseWindow();
std::size_t WindowStackSize();
// Forgets every open window without restoring anything: a fresh start.
void DiscardWindows();

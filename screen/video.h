// The screen writers on the 80x25 text memory, the two save stacks (cell runs and rectangles),
// the cursor shapes, and taking the screen over and handing it back. Coordinates are 1-based;
// nothing is clipped: a run past the end of a row goes on in the next one, and whatever would
// fall past the last cell of the screen is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/text_memory.h"
#include "screen/rect.h"
#include "text/text.h"

void WriteAt(const std::string& text, int col, int row, std::uint8_t attr);

// The two attributes of a WriteHot text and the character that switches between them.
struct HotTextStyle {
  std::uint8_t normal = 0;
  std::uint8_t hot = 0;
  char marker = '~';
};

// Writes text like WriteAt; each marker character takes no cell and switches between the
// normal and the hot attribute for the characters after it ("~F10~ OK": "F10" in hot).
void WriteHot(const std::string& text, int col, int row, const HotTextStyle& style);
// Sets the attribute of count cells from (col, row) on; their characters stay.
void FillAttr(int col, int row, int count, std::uint8_t attr);
// Every one of the 2000 cells.
void FillScreen(char ch, std::uint8_t attr);
void PutCell(char ch, int col, int row, std::uint8_t attr);
// The cell at (col, row); a blank in 07h off the screen.
host::Cell GetCell(int col, int row);
// Fills the rectangle with spaces in attr; the part outside the screen is left out, and an
// empty rectangle (right < left or bottom < top) does nothing.
void ClearBlock(const Rect& block, std::uint8_t attr);
// The monochrome adapter: a terminal without colours.
bool IsMonoScreen();

// Saves count cells from (col, row) on the cell stack.
void SaveCells(int col, int row, int count);
// Writes the newest saved run back from (col, row) on and drops it; nothing when none is saved.
void RestoreCells(int col, int row);
// Saves the rectangle on the rectangle stack; nothing when right < left or bottom < top. Stops
// the program with error 230 when memory is exhausted.
void SaveRect(const Rect& rect);
// Writes the newest saved rectangle back with its top-left corner at (left, top), which need
// not be where it was saved, and drops it; nothing when none is saved.
void RestoreRect(int left, int top);
std::size_t CellStackSize();
std::size_t RectStackSize();
// Drops both stacks and a taken-over screen without restoring anything: a fresh start.
void DiscardSavedScreens();

void BlockCursor();
void UnderlineCursor();
void HideCursor();
// Moves the cursor off the screen (0-based row and column 255), which hides it.
void ParkCursor();
// Places the cursor on (col, row).
void PlaceCursor(int col, int row);

// Takes the screen over: saves the whole text memory on the cell stack, enters the terminal's
// full-screen mode and parks the cursor. False when there is no usable terminal; the screen is
// then not taken over and ScreenDone does nothing.
[[nodiscard]] bool ScreenInit();
// Hands the screen back: the saved text memory and cursor come back and the terminal leaves
// full-screen mode. Nothing unless ScreenInit took the screen over.
void ScreenDone();

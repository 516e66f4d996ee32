/*
 * Draws into the 80 by 25 cell array of host::Video() and keeps copies of parts of it for putting
 * back; nothing here shows the result, which is left to host::ShowScreen. Writers turn a 1-based
 * column and row into an index and reach the cell through CellAt, except where the position is
 * already known to be on the screen. Saves push onto stacks held in the screen state and restores
 * pop the newest entry, so they must nest in reverse order. ScreenInit saves the user's whole
 * screen on the cell stack, and ScreenDone takes it back.
 */
#include "screen/video.h"

#include <algorithm>
#include <vector>

#include "host/allocation.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/screen_state.h"

namespace {

constexpr int kWindowSystemError = 230;

// Every run is placed on the screen as one line of 2000 cells; a position outside it is
// dropped.
long long CellIndex(long long col, long long row) { return (row - 1) * host::kColumns + col - 1; }

host::Cell* CellAt(long long index) {
  if (index < 0 || index >= host::kCells) return nullptr;
  return &host::Video().cells[static_cast<std::size_t>(index)];
}

// A position off the screen leaves its element of the destination as it was, so a saved copy holds
// a default cell there.
void CopyFromScreen(long long index, std::size_t count, host::Cell* to) {
  for (std::size_t i = 0; i < count; ++i) {
    if (const host::Cell* cell = CellAt(index + static_cast<long long>(i))) to[i] = *cell;
  }
}

void CopyToScreen(long long index, std::size_t count, const host::Cell* from) {
  for (std::size_t i = 0; i < count; ++i) {
    if (host::Cell* cell = CellAt(index + static_cast<long long>(i))) *cell = from[i];
  }
}

// The stacks and the user's screen as the screen state keeps them.
std::vector<std::vector<host::Cell>>& cellStack = TheScreenState().cellStack;
// ResetScreenState assigns into the same state object, so these references stay valid after it.
std::vector<SavedRect>& rectStack = TheScreenState().rectStack;
UserScreen& userScreen = TheScreenState().userScreen;

}  // namespace

// Text running past column 80 goes on in the next row: five characters from column 78 of row 1 end
// in column 2 of row 2. The index advances for dropped characters too, so the rest keep their
// places.
void WriteAt(const std::string& text, int col, int row, std::uint8_t attr) {
  long long index = CellIndex(col, row);
  for (char ch : text) {
    if (host::Cell* cell = CellAt(index++)) *cell = {static_cast<std::uint8_t>(ch), attr};
  }
}

// A marker switches between the two attributes and takes no cell, so with marker ~ the text
// "~F~ile" fills four cells, the first one hot.
void WriteHot(const std::string& text, int col, int row, const HotTextStyle& style) {
  long long index = CellIndex(col, row);
  bool hot = false;
  for (char ch : text) {
    if (ch == style.marker) {
      hot = !hot;
      continue;
    }
    if (host::Cell* cell = CellAt(index++)) {
      *cell = {static_cast<std::uint8_t>(ch), hot ? style.hot : style.normal};
    }
  }
}

void FillAttr(int col, int row, int count, std::uint8_t attr) {
  const long long index = CellIndex(col, row);
  for (long long i = 0; i < count; ++i) {
    if (host::Cell* cell = CellAt(index + i)) cell->attr = attr;
  }
}

void FillScreen(char ch, std::uint8_t attr) {
  host::Video().cells.fill({static_cast<std::uint8_t>(ch), attr});
}

void PutCell(char ch, int col, int row, std::uint8_t attr) {
  if (host::Cell* cell = CellAt(CellIndex(col, row))) *cell = {static_cast<std::uint8_t>(ch), attr};
}

host::Cell GetCell(int col, int row) {
  const host::Cell* cell = CellAt(CellIndex(col, row));
  return cell ? *cell : host::Cell{};
}

// Clamped to the screen instead of using the run rule, since a block reaching past column 80 would
// otherwise spill into the next row. An inverted block clears nothing.
void ClearBlock(const Rect& block, std::uint8_t attr) {
  const int fromCol = std::max<int>(block.left, 1);
  const int toCol = std::min<int>(block.right, host::kColumns);
  const int fromRow = std::max<int>(block.top, 1);
  const int toRow = std::min<int>(block.bottom, host::kRows);
  for (int row = fromRow; row <= toRow; ++row) {
    for (int col = fromCol; col <= toCol; ++col) {
      host::Video().cells[(row - 1) * host::kColumns + col - 1] = {' ', attr};
    }
  }
}

bool IsMonoScreen() { return !host::TheTerminal().HasColours(); }

// A negative count still pushes an empty run, so the matching RestoreCells pops its own entry.
void SaveCells(int col, int row, int count) {
  // Checked like the rectangles, with the same stop.
  const auto cells = static_cast<std::size_t>(std::max(count, 0));
  if (!host::Grew([&] { cellStack.emplace_back(cells); })) host::FatalStop(kWindowSystemError);
  CopyFromScreen(CellIndex(col, row), cells, cellStack.back().data());
}

// The run goes to the position given here, which need not be where it was saved.
void RestoreCells(int col, int row) {
  if (cellStack.empty()) return;
  const std::vector<host::Cell>& run = cellStack.back();
  CopyToScreen(CellIndex(col, row), run.size(), run.data());
  cellStack.pop_back();
}

void SaveRect(const Rect& rect) {
  // Both corners are inclusive: left 10 and right 14 make a width of 5. An inverted rectangle
  // pushes nothing.
  const auto [left, top, right, bottom] = rect;
  if (right < left || bottom < top) return;
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  const std::size_t height = static_cast<std::size_t>(bottom - top + 1);
  const bool saved = host::Grew([&] {
    rectStack.push_back({width, height, std::vector<host::Cell>(width * height)});
  });
  if (!saved) host::FatalStop(kWindowSystemError);
  host::Cell* cells = rectStack.back().cells.data();
  const long long corner = CellIndex(left, top);
  for (std::size_t line = 0; line < height; ++line) {
    CopyFromScreen(corner + static_cast<long long>(line) * host::kColumns, width,
                   cells + line * width);
  }
}

void RestoreRect(int left, int top) {
  if (rectStack.empty()) return;
  const SavedRect& rect = rectStack.back();
  const long long corner = CellIndex(left, top);
  for (std::size_t line = 0; line < rect.height; ++line) {
    CopyToScreen(corner + static_cast<long long>(line) * host::kColumns, rect.width,
                 rect.cells.data() + line * rect.width);
  }
  rectStack.pop_back();
}

std::size_t CellStackSize() { return cellStack.size(); }

std::size_t RectStackSize() { return rectStack.size(); }

// Clearing the taken-over flag as well makes a later ScreenDone do nothing.
void DiscardSavedScreens() {
  cellStack.clear();
  rectStack.clear();
  userScreen = {};
}

void BlockCursor() { host::Video().cursorShape = host::CursorShape::Block; }

void UnderlineCursor() { host::Video().cursorShape = host::CursorShape::Underline; }

void HideCursor() { host::Video().cursorShape = host::CursorShape::Hidden; }

void ParkCursor() {
  host::Video().cursorColumn = 255;
  host::Video().cursorRow = 255;
}

// The video memory counts the cursor from 0, the caller from 1.
void PlaceCursor(int col, int row) {
  host::Video().cursorColumn = col - 1;
  host::Video().cursorRow = row - 1;
}

bool ScreenInit() {
  if (!host::TheTerminal().Enter()) return false;
  SaveCells(1, 1, host::kCells);
  const host::TextMemory& video = host::Video();
  // The cursor must be recorded before ParkCursor overwrites its position.
  userScreen = {true, video.cursorColumn, video.cursorRow, video.cursorShape};
  ParkCursor();
  return true;
}

void ScreenDone() {
  if (!userScreen.takenOver) return;
  host::TextMemory& video = host::Video();
  video.cursorShape = userScreen.cursorShape;
  video.cursorColumn = userScreen.cursorColumn;
  video.cursorRow = userScreen.cursorRow;
  // Pops the newest run, so every SaveCells made since ScreenInit must have been restored by now.
  RestoreCells(1, 1);
  host::TheTerminal().Leave();
  userScreen.takenOver = false;
}

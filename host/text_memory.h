// The 80x25 text memory: what the PC's video memory was. Every screen writer, reader and
// save/restore works on it; the terminal shows it whenever the program is about to wait.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace host {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;

// One screen cell: a code-page-437 character and its attribute (bits 0-3 foreground,
// 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};
// Cells are compared as bytes, a row or the whole screen at a time.
static_assert(std::has_unique_object_representations_v<Cell>);

// True when the first count cells at a and at b are the same.
inline bool SameCells(const Cell* a, const Cell* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(Cell)) == 0;
}

enum class CursorShape : std::uint8_t { Block, Underline, Hidden };

// The cursor position is 0-based as the BIOS keeps it; a row or column outside the screen
// (the parked cursor at 255, 255) is not shown.
struct TextMemory {
  std::array<Cell, kCells> cells{};
  int cursorColumn = 0;
  int cursorRow = 0;
  CursorShape cursorShape = CursorShape::Underline;
  // The terminal compares the whole memory at every wait.
  bool operator==(const TextMemory& other) const {
    return SameCells(cells.data(), other.cells.data(), cells.size()) &&
           cursorColumn == other.cursorColumn && cursorRow == other.cursorRow &&
           cursorShape == other.cursorShape;
  }
};

// The program's one text memory.
TextMemory& Video();

}  // namespace host

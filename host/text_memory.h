// The 80x25 text memory: what the PC's video memory was. Every screen writer, reader and
// save/restore works on it; the terminal shows it whenever the program is about to wait.
#pragma once

#include <array>
#include <cstdint>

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

enum class CursorShape : std::uint8_t { Block, Underline, Hidden };

// The cursor position is 0-based as the BIOS keeps it; a row or column outside the screen
// (the parked cursor at 255, 255) is not shown.
struct TextMemory {
  std::array<Cell, kCells> cells{};
  int cursorColumn = 0;
  int cursorRow = 0;
  CursorShape cursorShape = CursorShape::Underline;
  bool operator==(const TextMemory&) const = default;
};

// The program's one text memory.
TextMemory& Video();

}  // namespace host

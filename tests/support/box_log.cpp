/*
 * Recognises a box by the fixed prompt on its row of the text screen, then takes its text from
 * between the frame characters. BoxLog does this at each Show and compares the result with the
 * previous one, so a redraw adds no entry.
 */
#include "tests/support/box_log.h"

namespace {

// The text between a box's side frames on a row, without the blanks around it.
std::string InsideTheBox(const std::string& row) {
  const auto left = row.find('\xDB');
  const auto right = row.rfind('\xDB');
  // No frame character, or a single one, encloses nothing.
  if (left == std::string::npos || right == left) return "";
  const std::string inside = row.substr(left + 1, right - left - 1);
  const auto first = inside.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string RowOf(const host::TextMemory& memory, int row) {
  std::string text;
  for (int col = 0; col < host::kColumns; ++col) {
    // Rows count from 1 and cells from 0: row 14 starts at cell 13 * 80 = 1040.
    text += static_cast<char>(
        memory.cells[static_cast<std::size_t>((row - 1) * host::kColumns + col)].ch);
  }
  return text;
}

ShownBox BoxOnScreen(const host::TextMemory& memory) {
  const std::string prompt = RowOf(memory, 14);
  if (prompt.find("Press any key to continue") != std::string::npos) {
    return {BoxKind::Message, InsideTheBox(RowOf(memory, 11))};
  }
  if (prompt.find("Press <Y> for Yes or <N> for No") != std::string::npos) {
    return {BoxKind::Question, InsideTheBox(RowOf(memory, 11))};
  }
  if (RowOf(memory, 12).find("Press  F9  to cancel the data transfer") != std::string::npos) {
    return {BoxKind::CancelBox, "[F9 box]"};
  }
  return {};
}

void BoxLog::Show(const host::TextMemory& memory) {
  MemoryTerminal::Show(memory);
  const ShownBox box = BoxOnScreen(memory);
  if (box.text != last_ && !box.text.empty()) {
    boxes.push_back(box.text);
    BoxCameUp(box);
  }
  // Remembered even when empty, so the same text coming up again after a clear screen counts as a
  // new box.
  last_ = box.text;
}

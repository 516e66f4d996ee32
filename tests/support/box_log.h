// The boxes a screen puts up, read off the text memory as the user sees them: a message or a
// question by its text row, the transfer's cancel box by name; and an in-memory terminal that
// notes every box it was shown, in order.
#pragma once

#include <string>
#include <vector>

#include "host_doubles/memory_terminal.h"

enum class BoxKind { None, Message, Question, CancelBox };

struct ShownBox {
  BoxKind kind = BoxKind::None;
  std::string text;  // the text row inside the frames; "[F9 box]" for the cancel box
};

// The 80 characters of a row (1-25) as code-page-437 bytes.
std::string RowOf(const host::TextMemory& memory, int row);
// The box that is up; kind None and no text when there is none.
ShownBox BoxOnScreen(const host::TextMemory& memory);

// A box stays one entry however often the screen is shown while it is up.
class BoxLog : public host::MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  void Show(const host::TextMemory& memory) override;

  std::vector<std::string> boxes;

 protected:
  // Called once as each new box comes up, after it was noted.
  virtual void BoxCameUp(const ShownBox&) {}

 private:
  std::string last_;
};

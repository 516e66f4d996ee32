// The keyboard's type-ahead buffer: a queue of 15 keystrokes, as the BIOS kept it, which a
// paste may fill further so that a pasted path reaches its field whole. The terminal puts
// decoded keystrokes in; the keyboard layer takes them out.
#pragma once

#include <array>

#include "host/keystroke.h"

namespace host {

class KeyQueue {
 public:
  static constexpr int kCapacity = 15;
  // The longest text field (a dump path of 79 characters) and one more.
  static constexpr int kPasteCapacity = 80;

  // A typed keystroke that finds 15 waiting is dropped, as the BIOS dropped a 16th keystroke;
  // a pasted one is dropped only when kPasteCapacity are waiting.
  void Push(Keystroke key);
  // The oldest keystroke; none when the queue is empty.
  Keystroke Pop();
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<Keystroke, kPasteCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

// The program's one type-ahead queue.
KeyQueue& TypeAhead();

}  // namespace host

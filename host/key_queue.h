// The keyboard's type-ahead buffer: a queue of 15 key codes, as the BIOS kept it. The
// terminal puts decoded keys in; the keyboard layer takes them out.
#pragma once

#include <array>
#include <cstdint>

namespace host {

using KeyCode = std::uint8_t;

class KeyQueue {
 public:
  static constexpr int kCapacity = 15;

  // A key that finds the queue full is dropped, as the BIOS dropped a 16th keystroke.
  void Push(KeyCode key);
  // The oldest key; 0 when the queue is empty.
  KeyCode Pop();
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyCode, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

// The program's one type-ahead queue.
KeyQueue& TypeAhead();

}  // namespace host

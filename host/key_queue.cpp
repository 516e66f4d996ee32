/*
 * Keeps waiting keystrokes in a ring, the oldest at head_.
 */
#include "host/key_queue.h"

#include "host/host_state.h"

namespace host {

void KeyQueue::Push(Keystroke key) {
  if (count_ >= (key.Pasted() ? kPasteCapacity : kCapacity)) return;
  // With head_ 78 and 3 waiting, slot 81 % 80 = 1 is filled.
  keys_[(head_ + count_) % kPasteCapacity] = key;
  ++count_;
}

Keystroke KeyQueue::Pop() {
  if (count_ == 0) return {};
  const Keystroke key = keys_[head_];
  head_ = (head_ + 1) % kPasteCapacity;
  --count_;
  return key;
}

KeyQueue& TypeAhead() { return TheHostState().typeAhead; }

}  // namespace host

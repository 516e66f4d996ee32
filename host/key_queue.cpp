#include "host/key_queue.h"

#include "host/host_state.h"

namespace host {

void KeyQueue::Push(KeyCode key) {
  if (count_ == kCapacity) return;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
}

KeyCode KeyQueue::Pop() {
  if (count_ == 0) return 0;
  KeyCode key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

KeyQueue& TypeAhead() { return TheHostState().typeAhead; }

}  // namespace host

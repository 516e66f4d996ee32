/*
 * Scripted keys become clock events that add to a queue of arrived keys when their moment comes.
 * Poll runs the clock until that queue holds something or the limit is reached, then empties it
 * into the caller's KeyQueue.
 */
#include "host_doubles/memory_terminal.h"

#include <algorithm>

namespace host {

bool MemoryTerminal::Enter() {
  if (enterFails_) return false;
  entered_ = true;
  return true;
}

void MemoryTerminal::Show(const TextMemory& memory) {
  shown_ = memory;
  ++shows_;
}

void MemoryTerminal::PrintOnNormalScreen(const Cell* cells, int count) {
  printed_.insert(printed_.end(), cells, cells + count);
}

void MemoryTerminal::TypeAt(std::uint64_t afterMs, std::vector<Keystroke> keys) {
  clock_.At(clock_.NowMs() + afterMs, [this, keys = std::move(keys)] {
    arrived_.insert(arrived_.end(), keys.begin(), keys.end());
  });
}

bool MemoryTerminal::Poll(KeyQueue& queue, int timeoutMs) {
  // Blocks like the real terminal: time runs on to the next scripted event or the limit.
  const std::uint64_t limit = clock_.NowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  // Runs what is already due, such as keys typed with a delay of 0, even when timeoutMs is 0 and
  // the loop below never turns.
  clock_.AdvanceTo(clock_.NowMs());
  while (arrived_.empty() && clock_.NowMs() < limit)
    clock_.AdvanceTo(clock_.NextEventBefore(limit));
  if (screenHidden_ && !arrived_.empty()) {
    arrived_.clear();
    refusedKeys_ = true;
  }
  bool pushed = !arrived_.empty();
  while (!arrived_.empty()) {
    queue.Push(arrived_.front());
    arrived_.pop_front();
  }
  return pushed;
}

bool MemoryTerminal::TakeRefusedKeys() {
  const bool refused = refusedKeys_;
  refusedKeys_ = false;
  return refused;
}

}  // namespace host

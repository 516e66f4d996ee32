#include "screen/keyboard.h"

#include <algorithm>
#include <limits>

#include "host/run_time.h"
#include "host/seams.h"
#include "screen/sound.h"

namespace {

// A wait without a limit: the terminal's own wait wakes for a resize (which it draws) and for
// an end request, so the keyboard has nothing to look at in between.
constexpr std::uint64_t kNoLimit = std::numeric_limits<int>::max();

// Takes in what the terminal has within ms; an end request met on the way unwinds to the
// program's start, which ends it on its normal way out. Keys the terminal dropped because the user
// could not see the screen are answered with the refusal sound.
void PollInput(std::uint64_t ms) {
  host::TheTerminal().Poll(host::TypeAhead(), static_cast<int>(std::min(ms, kNoLimit)));
  if (host::EndRequested()) throw host::EndOfProgram{};
  if (host::TheTerminal().TakeRefusedKeys()) SoundRefuse();
}

std::uint64_t Now() { return host::TheClock().NowMs(); }

// Drops the keys typed ahead.
void Flush() {
  while (KeyWaiting()) host::TypeAhead().Pop();
}

// Reads every key waiting; the last one, or 0 when none was.
KeyCode Drain() {
  KeyCode last = 0;
  while (KeyWaiting()) last = host::TypeAhead().Pop().Code();
  return last;
}

// Blocks until a key is in the queue or the clock reaches deadline.
void BlockUntilKeyOr(std::uint64_t deadline) {
  while (host::TypeAhead().Empty()) {
    // One reading: the clock may pass the deadline between two, and the difference would wrap.
    const std::uint64_t now = Now();
    if (now >= deadline) return;
    PollInput(deadline - now);
  }
}

void BlockUntilKey() {
  while (host::TypeAhead().Empty()) PollInput(kNoLimit);
}

host::Keystroke ReadKeystroke() {
  PollInput(0);
  if (host::TypeAhead().Empty()) {
    host::ShowScreen();
    BlockUntilKey();
  }
  return host::TypeAhead().Pop();
}

}  // namespace

KeyCode ReadKeyCode() { return ReadKeystroke().Code(); }

bool KeyWaiting() {
  PollInput(0);
  return !host::TypeAhead().Empty();
}

KeyCode ReadKeyCode(const IdleTimer& idle) {
  if (!idle.call || idle.everyMs == 0) return ReadKeyCode();
  while (!KeyWaiting()) {
    idle.call();
    // What the call drew is seen while the wait goes on.
    host::ShowScreen();
    BlockUntilKeyOr(Now() + idle.everyMs);
  }
  return ReadKeyCode();
}

KeyCode WaitKey() {
  Flush();
  host::ShowScreen();
  BlockUntilKey();
  return Drain();
}

KeyCode WaitKeyTimeout(std::uint16_t ms) {
  Flush();
  host::ShowScreen();
  BlockUntilKeyOr(Now() + ms);
  return Drain();
}

KeyCode WaitKeyOrTime(std::uint16_t ms) {
  const std::uint64_t start = Now();
  const std::uint64_t firstQuarterEnd = start + ms / 4;
  host::ShowScreen();
  while (Now() < firstQuarterEnd) {
    Flush();
    PollInput(firstQuarterEnd - Now());
  }
  BlockUntilKeyOr(start + ms);
  return Drain();
}

std::uint8_t KeyBufferCount() {
  PollInput(0);
  return static_cast<std::uint8_t>(host::TypeAhead().Count());
}

void ClearKeyBuffer() {
  PollInput(0);
  host::TypeAhead().Clear();
}

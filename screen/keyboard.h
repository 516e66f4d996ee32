// The keyboard layer: key codes from the type-ahead queue and the four waits that drop keys
// typed ahead. Every wait shows the screen, then blocks on the terminal until a key, its time limit
// on the clock seam or an end request (SIGHUP, SIGTERM, ...), which ends the program normally.
#pragma once

#include <cstdint>
#include <functional>

#include "host/key_codes.h"
#include "host/key_queue.h"

using host::KeyCode;

// Waits for a key and gives its code: a typed character (from 128 up too) or a named key.
KeyCode ReadKeyCode();
// A key is waiting to be read; never waits.
bool KeyWaiting();

// Each wait first drops the keys typed ahead; when it ends, the keys waiting are read and the
// last of them is the result. A terminal reports no modifier key pressed alone, so none ends a
// wait.
KeyCode WaitKey();
// At most ms milliseconds; 0 when the time ran out.
KeyCode WaitKeyTimeout(std::uint16_t ms);
// ms milliseconds, of which the first quarter cannot be cut short (keys typed then are
// dropped); a key after it ends the wait with its code, otherwise 0.
KeyCode WaitKeyOrTime(std::uint16_t ms);

// A timer that a wait for a key runs while no key comes: call at once, then every everyMs
// milliseconds, as a clock display on the screen would want. Without one (no call, or everyMs
// 0) the wait wakes only for a key, a resize of the terminal or an end request.
struct IdleTimer {
  std::function<void()> call;
  std::uint16_t everyMs = 0;
};
// ReadKeyCode that runs idle while it waits.
KeyCode ReadKeyCode(const IdleTimer& idle);

// The number of keys typed and not yet read (the type-ahead queue after taking in what the
// terminal has).
std::uint8_t KeyBufferCount();
// Drops every key typed and not yet read.
void ClearKeyBuffer();

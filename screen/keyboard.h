// The keyboard layer: key codes from the type-ahead queue and the four waits that drop keys
// typed ahead. Every wait shows the screen, then blocks on the terminal with a time limit on
// the clock seam; an end request (SIGHUP, SIGTERM, ...) during a wait ends the program normally.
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

// How long a control that has an idle procedure blocks between two of its calls.
constexpr std::uint16_t kIdleWaitMs = 50;
// Shows the screen and blocks until a key is waiting or ms milliseconds have passed; reads
// nothing. True when a key is waiting.
bool AwaitKey(std::uint16_t ms);
// Calls idle again and again until a key is waiting, blocking for a key up to kIdleWaitMs
// between the calls, then reads it.
KeyCode ReadKeyCodeIdling(const std::function<void()>& idle);

// The number of keys typed and not yet read (the type-ahead queue after taking in what the
// terminal has).
std::uint8_t KeyBufferCount();
// Drops every key typed and not yet read.
void ClearKeyBuffer();

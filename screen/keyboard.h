// The keyboard layer: key codes from the type-ahead queue and the four waits that drop keys
// typed ahead. Every wait shows the screen, then blocks on the terminal with a time limit on
// the clock seam; an end request (SIGHUP, SIGTERM) during a wait ends the program normally.
#pragma once

#include <cstdint>

#include "host/key_queue.h"

using host::KeyCode;

// The codes of the keys the program acts on: ASCII for ordinary keys, scan code + 128 for
// extended ones.
constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyCtrlT = 20;
constexpr KeyCode kKeyCtrlY = 25;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeyShiftTab = 143;
constexpr KeyCode kKeyF1 = 187;
constexpr KeyCode kKeyF9 = 195;
constexpr KeyCode kKeyF10 = 196;
constexpr KeyCode kKeyHome = 199;
constexpr KeyCode kKeyUp = 200;
constexpr KeyCode kKeyPgUp = 201;
constexpr KeyCode kKeyLeft = 203;
constexpr KeyCode kKeyRight = 205;
constexpr KeyCode kKeyEnd = 207;
constexpr KeyCode kKeyDown = 208;
constexpr KeyCode kKeyPgDn = 209;
constexpr KeyCode kKeyIns = 210;
constexpr KeyCode kKeyDel = 211;
constexpr KeyCode kKeyCtrlLeft = 243;
constexpr KeyCode kKeyCtrlRight = 244;
constexpr KeyCode kKeyCtrlEnd = 245;
constexpr KeyCode kKeyCtrlHome = 247;

// Waits for a key and gives its code.
KeyCode ReadKeyCode();
// A key is waiting to be read; never waits.
bool KeyWaiting();
// A terminal does not report a modifier key held alone: always false.
bool ModifierHeld();

// Each wait first drops the keys typed ahead; when it ends, the keys waiting are read and the
// last of them is the result.
void WaitAnyKey();
KeyCode WaitKey();
// At most ms milliseconds; 0 when the time ran out.
KeyCode WaitKeyTimeout(std::uint16_t ms);
// ms milliseconds, of which the first quarter cannot be cut short (keys typed then are
// dropped); a key after it ends the wait with its code, otherwise 0.
KeyCode WaitKeyOrTime(std::uint16_t ms);

// The number of keys typed and not yet read (the type-ahead queue after taking in what the
// terminal has).
std::uint8_t KeyBufferCount();
// Drops every key typed and not yet read.
void ClearKeyBuffer();

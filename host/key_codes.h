// The codes of the keys the program acts on: ASCII for ordinary keys, scan code + 128 for
// extended ones. The key decoder gives them and the keyboard layer reads them.
#pragma once

#include "host/keystroke.h"

namespace host {
inline namespace key_codes {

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

}  // namespace key_codes
}  // namespace host

// The codes of the keys the program acts on: ASCII for ordinary keys, and for named keys their
// number in the PC's key code table (scan code + 128) with kNamedKeyBit set. The key decoder
// gives them and the keyboard layer reads them.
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
constexpr KeyCode kKeyShiftTab = kNamedKeyBit | 143;
constexpr KeyCode kKeyF1 = kNamedKeyBit | 187;
constexpr KeyCode kKeyF9 = kNamedKeyBit | 195;
constexpr KeyCode kKeyF10 = kNamedKeyBit | 196;
constexpr KeyCode kKeyHome = kNamedKeyBit | 199;
constexpr KeyCode kKeyUp = kNamedKeyBit | 200;
constexpr KeyCode kKeyPgUp = kNamedKeyBit | 201;
constexpr KeyCode kKeyLeft = kNamedKeyBit | 203;
constexpr KeyCode kKeyRight = kNamedKeyBit | 205;
constexpr KeyCode kKeyEnd = kNamedKeyBit | 207;
constexpr KeyCode kKeyDown = kNamedKeyBit | 208;
constexpr KeyCode kKeyPgDn = kNamedKeyBit | 209;
constexpr KeyCode kKeyIns = kNamedKeyBit | 210;
constexpr KeyCode kKeyDel = kNamedKeyBit | 211;
constexpr KeyCode kKeyCtrlLeft = kNamedKeyBit | 243;
constexpr KeyCode kKeyCtrlRight = kNamedKeyBit | 244;
constexpr KeyCode kKeyCtrlEnd = kNamedKeyBit | 245;
constexpr KeyCode kKeyCtrlHome = kNamedKeyBit | 247;

}  // namespace key_codes
}  // namespace host

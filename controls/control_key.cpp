/*
 * Reads one key, a leading 0 announcing an extended key; only the first read idles.
 */
#include "controls/control_key.h"

#include "screen/keyboard.h"

ControlKey ReadControlKey(const std::function<void()>& idle) {
  const std::uint8_t first = idle ? ReadCharacterIdling(idle) : ReadCharacter();
  if (first != 0) return {first, false};
  return {static_cast<host::KeyCode>(ReadCharacter() | 0x80), true};
}

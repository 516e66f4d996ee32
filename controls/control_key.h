// How the controls read a key: the two-step read (a 0, then the scan code of an extended key),
// so that a typed character with a code of 128 or more is never taken for an extended key.
#pragma once

#include <functional>

#include "host/key_codes.h"

struct ControlKey {
  // The typed character, or the extended key's scan code + 128 (the key code table).
  host::KeyCode code = 0;
  bool extended = false;
};

// Calls idle (when there is one) again and again until a key is waiting, then reads it.
ControlKey ReadControlKey(const std::function<void()>& idle);

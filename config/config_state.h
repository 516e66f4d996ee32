// The configuration layer's mutable state in one place: the program's configuration record
// (what Configuration() gives).
#pragma once

#include "config/config_record.h"

struct ConfigState {
  ConfigRecord configuration = DefaultConfigRecord();
};

ConfigState& TheConfigState();
// A fresh start: the built-in defaults.
void ResetConfigState();

// The configuration layer's mutable state in one place: the program's configuration record
// (what Configuration() gives) and the drive letter the one diskette drive last acted as.
#pragma once

#include <cstdint>

#include "config/config_record.h"

struct ConfigState {
  ConfigRecord configuration = DefaultConfigRecord();
  // The single-drive byte: which drive letter the one diskette drive acts as (0 A, 1 B).
  std::uint8_t singleDriveByte = 0;
};

ConfigState& TheConfigState();
// A fresh start: the built-in defaults, drive A.
void ResetConfigState();

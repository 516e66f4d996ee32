// The test that a dump filename typed into a dialog does not name a device.
#pragma once

#include "screen/text.h"

// The built-in default dump filename.
constexpr char kDefaultDumpFilename[] = "KAVELLA";

// Name, or "KAVELLA" after a message box when name is a reserved DOS device name (dump files
// stay usable on DOS and Windows).
ShortString CheckDumpFilename(const ShortString& name);

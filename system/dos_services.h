// The few operating-system services the program needs outside the screen and keyboard: the
// command-line options, the file test and the device-name test.
#pragma once

#include "text/text.h"

// The command line holds option (such as "/B") anywhere, in any case.
bool OptionGiven(const std::string& option);

// The name, exactly as passed, is an existing regular file (or a link to one).
bool FileExists(const std::string& name);

// One of the reserved device names ("CON", "NUL", "PRN", "AUX", "LPT1"-"LPT3", "COM1"-"COM4",
// "CLOCK$"), in any case, with or without one trailing ":".
bool IsDosDeviceName(const std::string& name);

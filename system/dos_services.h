// The few operating-system services the program needs outside the screen and keyboard: the
// command-line options, the file test, the print-screen lock, the Ctrl-Break switch and the
// device-name test. The DOS-only ones do nothing here.
#pragma once

#include "text/text.h"

// The command line holds option (such as "/B") anywhere, in any case.
bool OptionGiven(const ShortString& option);

// The name, exactly as passed, is an existing regular file (or a link to one).
bool FileExists(const ShortString& name);

// No print-screen key and no Ctrl-Break check exist on a terminal: both do nothing.
void SetPrintScreenLock(bool on);
void DisableDosBreak();

// One of the reserved device names ("CON", "NUL", "PRN", "AUX", "LPT1"-"LPT3", "COM1"-"COM4",
// "CLOCK$"), in any case, with or without one trailing ":".
bool IsDosDeviceName(const ShortString& name);

// The fatal-error report: when the program stops on a run-time error or a FatalStop, a framed
// block at the bottom of the normal screen names the code location and the error in words.
#pragma once

#include <cstdint>

#include "text/text.h"

// The report's message for an exit code ("Window system - stack memory allocation error").
std::string FatalErrorMessage(int code);

// The address line of a code offset: "Internal process exception at address [ HHHH : LLLL ]".
// The line's form is the system's, two groups of four digits that named a segment and an
// offset; here they are the high and the low 16 bits of the offset (anything above 32 bits is
// left out, and no program is that large).
std::string FatalErrorAddressLine(std::uintptr_t codeOffset);

// The exit procedure that draws the report; on a normal end it does nothing.
void FatalErrorReport();

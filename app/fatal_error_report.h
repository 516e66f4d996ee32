// The fatal-error report: when the program stops on a run-time error or a FatalStop, a framed
// block at the bottom of the normal screen names the code location and the error in words.
#pragma once

#include <cstdint>

#include "text/text.h"

// The report's message for an exit code ("Window system - stack memory allocation error").
ShortString FatalErrorMessage(int code);

// The address line: "Internal process exception at address [ SSSS : OOOO ]".
ShortString FatalErrorAddressLine(std::uint16_t segment, std::uint16_t offset);

// The exit procedure that draws the report; on a normal end it does nothing.
void FatalErrorReport();

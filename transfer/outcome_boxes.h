// The full screen's report of how an exchange ended: the outcome's messages, the line error
// the port saw and the cause the bytes on the line showed, each in a message box.
#pragma once

#include <cstdint>

#include "link/link_outcome.h"

// Shows each of the outcome's messages in a message box, one after the other.
void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction);

// Shows the line error a port's line status holds in a message box; nothing when there is
// none to tell.
void ReportLineError(std::uint8_t lineStatus);

// Shows the cause the line showed for a failed exchange in a message box, against the line
// that Setup has; nothing when there is none.
void ReportLinkCause(const LinkResult& result);

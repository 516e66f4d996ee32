// The full screen's report of how an exchange ended: the outcome's messages and the line
// error the port saw, each in a message box.
#pragma once

#include <cstdint>

#include "link/link_outcome.h"

// Shows each of the outcome's messages in a message box, one after the other.
void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction);

// Shows the port's last line error in a message box; nothing when there is none to tell.
void ReportLineError(std::uint8_t port);

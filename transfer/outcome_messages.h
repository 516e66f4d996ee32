// The messages the upload and the download show for each ending of the exchange, and the
// report of the line errors the port saw.
#pragma once

#include <cstdint>
#include <vector>

#include "link/link_outcome.h"
#include "text/text.h"

// The messages for an outcome, in the order they are shown; none for a cancel and for the
// failures whose own operation has already told the user (the record store and source).
std::vector<ShortString> LinkOutcomeMessages(LinkOutcome outcome, LinkDirection direction);
// Shows each of those messages in a message box, one after the other.
void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction);

// Shows the port's last line error (overrun, parity or framing) in a message box; nothing
// when there is none, or when more than one of them is set.
void ReportLineError(std::uint8_t port);

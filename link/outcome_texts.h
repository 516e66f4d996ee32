// The words the upload and the download give for each ending of the exchange, and for the
// line errors the port saw: the full screen shows them in message boxes, the shell prints them.
#pragma once

#include <cstdint>
#include <vector>

#include "host/serial_device.h"
#include "link/link_outcome.h"
#include "text/text.h"

// The messages for an outcome, in the order they are shown; none for a cancel and for the
// failures of the dump file, whose trouble (the record store's, the source's) the front end
// tells in its own words.
std::vector<std::string> LinkOutcomeMessages(LinkOutcome outcome, LinkDirection direction);

// The message that names the cause of a failed exchange, for a box or a line after the
// outcome's own messages, with the line that Setup has; empty for none.
std::string LinkCauseText(const LinkResult& result, const host::LineSettings& setup);

// The line error a port's line status holds (overrun, parity or framing); empty when there is
// none, or when more than one of them is set.
std::string LineErrorText(std::uint8_t lineStatus);

/*
 * Puts the texts from LinkOutcomeMessages and LineErrorText into message boxes, one box per text.
 */
#include "transfer/outcome_messages.h"

#include "link/outcome_messages.h"
#include "screen/message_box.h"

void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction) {
  for (const ShortString& text : LinkOutcomeMessages(outcome, direction)) MessageBox(text);
}

void ReportLineError(std::uint8_t port) {
  if (const ShortString text = LineErrorText(port); !text.empty()) MessageBox(text);
}

/*
 * Puts the link layer's texts on an ended exchange into message boxes; a line error or cause whose
 * text is empty opens no box.
 */
#include "transfer/outcome_boxes.h"

#include "config/config_record.h"
#include "config/line_settings.h"
#include "link/outcome_texts.h"
#include "screen/message_box.h"

void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction) {
  for (const std::string& text : LinkOutcomeMessages(outcome, direction)) MessageBox(text);
}

void ReportLineError(std::uint8_t lineStatus) {
  if (const std::string text = LineErrorText(lineStatus); !text.empty()) MessageBox(text);
}

// The configuration is translated at this call, not taken from the exchange.
void ReportLinkCause(const LinkResult& result) {
  const std::string text = LinkCauseText(result, TranslateLineSettings(Configuration()).line);
  if (!text.empty()) MessageBox(text);
}

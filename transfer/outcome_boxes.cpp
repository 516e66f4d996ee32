#include "transfer/outcome_boxes.h"

#include "config/config_record.h"
#include "config/line_settings.h"
#include "link/outcome_texts.h"
#include "screen/message_box.h"

void ShowLinkOutcome(LinkOutcome outcome, LinkDirection direction) {
  for (const ShortString& text : LinkOutcomeMessages(outcome, direction)) MessageBox(text);
}

void ReportLineError(std::uint8_t port) {
  if (const ShortString text = LineErrorText(port); !text.empty()) MessageBox(text);
}

void ReportLinkCause(const LinkResult& result) {
  const ShortString text = LinkCauseText(result, TranslateLineSettings(Configuration()).line);
  if (!text.empty()) MessageBox(text);
}

/*
 * Turns the result of an exchange and the port's line status into user texts by searching two
 * constant tables. One search needs both outcome and direction to match, because Completed is
 * worded differently for each; the other needs the masked status bits to equal a row exactly.
 * Either gives an empty result when no row matches, so a caller must expect nothing to show.
 */
#include "link/outcome_messages.h"

#include "serial/serial_port.h"

namespace {

struct OutcomeMessages {
  LinkOutcome outcome;
  LinkDirection direction;
  std::vector<const char*> texts;
};

const OutcomeMessages kOutcomeMessages[] = {
    {LinkOutcome::Completed, LinkDirection::Upload, {"Data upload was successful"}},
    {LinkOutcome::Completed, LinkDirection::Download, {"Download was successful"}},
    {LinkOutcome::HeaderTimeout, LinkDirection::Upload, {"Timeout receiving header block"}},
    {LinkOutcome::BlockStartTimeout, LinkDirection::Upload, {"Timeout receiving block start code"}},
    {LinkOutcome::BlockTimeout, LinkDirection::Upload, {"Timeout receiving data block"}},
    {LinkOutcome::RetryTimeout,
     LinkDirection::Upload,
     {"Timeout receiving data block after error"}},
    {LinkOutcome::TooManyRetries,
     LinkDirection::Upload,
     {"Upload cancelled after too many retries"}},
    {LinkOutcome::EnquiryFailed, LinkDirection::Download, {"Timeout transmitting header block"}},
    {LinkOutcome::AckTimeout,
     LinkDirection::Download,
     {"Timeout waiting for acknowledge", "Timeout transmitting data block"}},
    {LinkOutcome::TooManyErrors,
     LinkDirection::Download,
     {"Transmission cancelled, too many errors"}},
};

struct LineErrorMessage {
  std::uint8_t bits;
  const char* text;
};

// Status bits outside this mask are dropped before the comparison, since one extra set bit would
// keep a row from matching.
constexpr std::uint8_t kReportedLineErrors = LineOverrun | LineParity | LineFraming;

constexpr LineErrorMessage kLineErrorMessages[] = {
    {LineOverrun, "Serial overrun error"},
    {LineParity, "Serial parity error"},
    {LineFraming, "Serial framing error"},
};

}  // namespace

std::vector<ShortString> LinkOutcomeMessages(LinkOutcome outcome, LinkDirection direction) {
  for (const OutcomeMessages& entry : kOutcomeMessages) {
    if (entry.outcome == outcome && entry.direction == direction) {
      return {entry.texts.begin(), entry.texts.end()};
    }
  }
  // A new outcome that gets no row in the table ends here silently.
  return {};
}

ShortString LineErrorText(std::uint8_t port) {
  const std::uint8_t bits = LastLineStatus(port) & kReportedLineErrors;
  // Overrun and parity together equal no single row, so the loop then ends without a match.
  for (const LineErrorMessage& entry : kLineErrorMessages) {
    if (entry.bits == bits) return entry.text;
  }
  return {};
}

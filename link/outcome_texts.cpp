/*
 * Turns the result of an exchange into text by looking it up in constant tables. An outcome is
 * matched together with its direction, a cause and a line status by themselves, and whatever has
 * no row gives an empty result instead of an error. Two causes are put together in code because
 * their text carries values from the result. The functions keep no state, so they can be called in
 * any order.
 */
#include "link/outcome_texts.h"

#include <string>

#include "serial/serial_port.h"

namespace {

struct OutcomeMessages {
  LinkOutcome outcome;
  LinkDirection direction;
  // A list, because one ending can need several messages: AckTimeout has two, shown in this order.
  std::vector<const char*> texts;
};

// The vectors are filled during static initialization, so no other file's static initializer may
// rely on this table. StoreFailed, ReadFailed and Cancelled have no row on purpose.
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
    {LinkOutcome::BlockMissing,
     LinkDirection::Upload,
     {"Upload stopped: a block from the register is missing"}},
    {LinkOutcome::EndNotSent,
     LinkDirection::Download,
     {"Download incomplete: the end was not sent to the register"}},
};

struct CauseMessage {
  LinkCause cause;
  const char* text;
};

// ParityInBit7 and BlockSkipped are absent because LinkCauseText builds their text itself.
const CauseMessage kCauseMessages[] = {
    {LinkCause::Echo, "The line echoes the PC: use the register's level-converter cable"},
    {LinkCause::RegisterSending, "The register is sending (996): key in 998 for a download"},
    {LinkCause::HeaderRefused, "The register refused the download: it answered NAK"},
    {LinkCause::LineMismatch, "The line settings or the speed differ from the register's"},
    {LinkCause::BlockTooShort, "The register's blocks are shorter than a 68-byte record"},
    {LinkCause::BlockTooLong, "The register's blocks are longer than a 68-byte record"},
};

const char* ParityName(RegisterParity parity) {
  switch (parity) {
    case RegisterParity::Even:
      return "even";
    case RegisterParity::Odd:
      return "odd";
    case RegisterParity::Mark:
      return "mark";
    case RegisterParity::OddOrMark:
      return "odd/mark";
    case RegisterParity::EvenOrMark:
      return "even/mark";
  }
  return "";
}

struct LineErrorMessage {
  std::uint8_t bits;
  const char* text;
};

// Masks out the other status bits, which would otherwise defeat the exact comparison in
// LineErrorText.
constexpr std::uint8_t kReportedLineErrors = LineOverrun | LineParity | LineFraming;

constexpr LineErrorMessage kLineErrorMessages[] = {
    {LineOverrun, "Serial overrun error"},
    {LineParity, "Serial parity error"},
    {LineFraming, "Serial framing error"},
};

}  // namespace

std::vector<std::string> LinkOutcomeMessages(LinkOutcome outcome, LinkDirection direction) {
  for (const OutcomeMessages& entry : kOutcomeMessages) {
    if (entry.outcome == outcome && entry.direction == direction) {
      // The iterator pair makes a std::string from each pointer, so the caller owns its copies.
      return {entry.texts.begin(), entry.texts.end()};
    }
  }
  return {};
}

std::string LinkCauseText(const LinkResult& result, const host::LineSettings& setup) {
  switch (result.cause) {
    case LinkCause::None:
      return {};
    case LinkCause::ParityInBit7:
      return std::string("The register uses 7 data bits, ") + ParityName(result.parity) +
             " parity (Setup: " + std::to_string(setup.dataBits) +
             host::ParityLetter(setup.parity) + std::to_string(setup.stopBits) + ")";
    // missingBlock is the number of stored records plus one: after 4 kept records the text says
    // Block 5.
    case LinkCause::BlockSkipped:
      return "Block " + std::to_string(result.missingBlock) +
             " did not arrive; nothing after it was kept";
    // The remaining causes have fixed texts; a new cause without a row ends as an empty string.
    default:
      break;
  }
  for (const CauseMessage& entry : kCauseMessages) {
    if (entry.cause == result.cause) return entry.text;
  }
  return {};
}

std::string LineErrorText(std::uint8_t lineStatus) {
  const std::uint8_t bits = lineStatus & kReportedLineErrors;
  for (const LineErrorMessage& entry : kLineErrorMessages) {
    // Compares for equality instead of testing single bits: overrun and parity together equal no
    // row, and neither does 0.
    if (entry.bits == bits) return entry.text;
  }
  return {};
}

/*
 * Compares each good block with the sequence character and payload acknowledged last, and holds
 * equal ones back until a differing block shows how the register numbers.
 */
#include "link/acknowledged_blocks.h"

#include <utility>

#include "link/link_blocks.h"

namespace {

constexpr std::size_t kChecked = 1 + kPayloadDigits;

}  // namespace

bool AcknowledgedBlocks::TakesAsCopy(std::string_view body) {
  if (last_.empty() || body.substr(0, kChecked) != last_) return false;
  switch (numbering_) {
    case Numbering::AsTheLink:
      return true;
    case Numbering::Unknown:
      ++held_;
      return true;
    case Numbering::Other:
      break;
  }
  return false;
}

int AcknowledgedBlocks::HeldRecordsBefore(std::string_view body) {
  // Settled once, by the first differing block: after "3", a "4" gives AsTheLink and another "3"
  // gives Other.
  if (numbering_ == Numbering::Unknown && !last_.empty()) {
    numbering_ = body[0] == NextSequence(last_[0]) ? Numbering::AsTheLink : Numbering::Other;
  }
  const int held = std::exchange(held_, 0);
  return numbering_ == Numbering::Other ? held : 0;
}

void AcknowledgedBlocks::Note(std::string_view body) { last_ = body.substr(0, kChecked); }

/*
 * Tells a new block from a repeated or skipped one by comparing it with the last block given to
 * Note. Judge changes nothing, so the caller must Note each block it keeps.
 */
#include "link/acknowledged_blocks.h"

#include "link/link_blocks.h"

namespace {

constexpr std::size_t kChecked = 1 + kPayloadDigits;

}  // namespace

AcknowledgedBlocks::Verdict AcknowledgedBlocks::Judge(std::string_view body,
                                                      std::uint64_t quietMs) const {
  if (last_.empty()) return Verdict::Record;
  const bool alike = body.substr(0, kChecked) == last_;
  if (numbering_ == Numbering::AsTheLink) {
    if (alike) return Verdict::Copy;
    // The same character over another record breaks the numbering rather than skipping.
    if (body[0] != NextSequence(last_[0]) && body[0] != last_[0]) return Verdict::Gap;
    return Verdict::Record;
  }
  return alike && quietMs >= kCopyQuietMs ? Verdict::Copy : Verdict::Record;
}

void AcknowledgedBlocks::Note(std::string_view body) {
  // Other is final: one step out of sequence, and from then on only the quiet time tells a copy.
  if (!last_.empty() && numbering_ != Numbering::Other) {
    numbering_ = body[0] == NextSequence(last_[0]) ? Numbering::AsTheLink : Numbering::Other;
  }
  last_ = body.substr(0, kChecked);
}

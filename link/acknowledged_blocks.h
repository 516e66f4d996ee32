// What the PC knows of the blocks it has kept in an upload, to tell a new record from a copy
// of the last one and to see a block that never came: a register that has not had the
// acknowledgement sends the block again after its resend wait, and a copy stored as a record
// shifts every later record of the dump, as a lost block does.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

// A copy comes only after the register has waited in vain for an answer (4 seconds, as its
// documentation has it), so it follows a quiet line; a register pauses about a second at most
// between one block's ACK and the next block, so a block after a shorter quiet is new even
// when its record is the same (empty memory gives many alike).
constexpr std::uint64_t kCopyQuietMs = 2500;

class AcknowledgedBlocks {
 public:
  enum class Verdict {
    Record,  // a record of its own
    Copy,    // the last block again: acknowledged again where it needs it, not stored
    Gap,     // a register that numbers as the link does has skipped a block
  };
  // The good block `body`, whose start came after quietMs without a byte on the line. With
  // the numbering known ("0" to "9", then "0", as the link numbers), the sequence character
  // tells a copy and a gap; otherwise a block alike the last is a copy after a quiet line only.
  [[nodiscard]] Verdict Judge(std::string_view body, std::uint64_t quietMs) const;
  // The block has been kept as a record.
  void Note(std::string_view body);

 private:
  enum class Numbering { Unknown, AsTheLink, Other };
  Numbering numbering_ = Numbering::Unknown;
  // The sequence character and the payload of the last block; the check digits follow.
  std::string last_;
};

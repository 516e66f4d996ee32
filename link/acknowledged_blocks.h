// What the PC knows of the blocks it has acknowledged in an upload, to tell a copy of the last
// one from a new block: a register that has not had the acknowledgement in time sends the
// block again, and a copy stored as a record shifts every later record of the dump.
#pragma once

#include <string_view>

#include "text/text.h"

class AcknowledgedBlocks {
 public:
  // True when the good block `body` is to be acknowledged again and not stored now: a copy of
  // the block acknowledged last, from a register seen to number its blocks as the link does
  // ("0" to "9", then "0"), or one that is held until the register's numbering shows.
  [[nodiscard]] bool TakesAsCopy(std::string_view body);
  // For a good block that is no copy: how many held copies of the last block are records of
  // their own, to be stored before it. Its sequence character shows the numbering: the one
  // after the last block's makes the held copies repeats (0); any other, records alike.
  [[nodiscard]] int HeldRecordsBefore(std::string_view body);
  // The block has been acknowledged.
  void Note(std::string_view body);

 private:
  enum class Numbering { Unknown, AsTheLink, Other };
  Numbering numbering_ = Numbering::Unknown;
  // The sequence character and the payload of the last block; the check digits follow.
  ShortString last_;
  int held_ = 0;
};

// The pick list of the download selection: each dump file reads as one 39-character line of
// name, extension, time and date.
#pragma once

#include "controls/pick_list.h"

class DumpFileList : public PickList {
 public:
  using PickList::PickList;
  std::string FormatEntry(const PickEntry& entry) const override;
};

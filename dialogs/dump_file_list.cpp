#include "dialogs/dump_file_list.h"

#include "system/country_info.h"

std::string DumpFileList::FormatEntry(const PickEntry& entry) const {
  return FormatDumpEntry(entry.searchRecord);
}

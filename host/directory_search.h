// The directory search: the regular files of a mask's directory whose names match its
// pattern ("*" and "?") without regard to case, in name order, each with its size and its
// modification time in local time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A file's modification time as the clock on the wall showed it.
struct FileTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;

  bool operator==(const FileTime&) const = default;
};

struct SearchRecord {
  FileTime time;  // all zeros in an empty record
  std::uintmax_t size = 0;
  std::string name;  // the whole name as the directory gives it
};

// The mask is a directory and a pattern ("/srv/dumps/*.DMP"); a mask without "/" searches
// the current directory. A directory that cannot be read gives no records.
std::vector<SearchRecord> FindFiles(const std::string& mask);

// The pattern ("*", "?" and plain characters) matches the name, ignoring the case of letters.
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace host

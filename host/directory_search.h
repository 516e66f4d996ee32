// The directory search: the regular files of a mask's directory whose names match its
// pattern ("*" and "?") without regard to case, in name order, each with its modification
// time packed as a DOS date and time in local time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct SearchRecord {
  std::uint32_t time = 0;  // DOS packed: date in the high word, time in the low word
  std::uint32_t size = 0;
  std::string name;  // the whole name as the directory gives it
};

// The mask is a directory and a pattern ("/srv/dumps/*.DMP"); a mask without "/" searches
// the current directory. A directory that cannot be read gives no records.
std::vector<SearchRecord> FindFiles(const std::string& mask);

// The pattern ("*", "?" and plain characters) matches the name, ignoring the case of letters.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// Year 1980-2107, month, day, hour, minute, second as DOS packs them.
std::uint32_t PackDosTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace host

#include "host/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>

#include "host/files.h"

namespace host {
namespace {

bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

std::uint32_t PackedModificationTime(time_t modified) {
  tm local{};
  localtime_r(&modified, &local);
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  return PackDosTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  // Iterative wildcard match: the last "*" seen may take more characters on a mismatch.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::uint32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const auto time = static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

std::vector<SearchRecord> FindFiles(const std::string& mask) {
  const auto slash = mask.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : mask.substr(0, slash);
  const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  std::vector<SearchRecord> records;
  if (!NamesAFile(directory)) return records;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return records;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!MatchesPattern(pattern, name)) continue;
    struct stat status {};
    if (stat((directory + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    records.push_back({PackedModificationTime(status.st_mtime),
                       static_cast<std::uint32_t>(std::min<off_t>(status.st_size, 0xFFFFFFFF)),
                       name});
  }
  closedir(listing);
  std::sort(records.begin(), records.end(),
            [](const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; });
  return records;
}

}  // namespace host

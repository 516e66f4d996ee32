#include "host/directory_search.h"

#include <fnmatch.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "host/files.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// glibc folds case with FNM_CASEFOLD; elsewhere the pattern matches as written.
#ifdef FNM_CASEFOLD
constexpr int kCaseFold = FNM_CASEFOLD;
#else
constexpr int kCaseFold = 0;
#endif

// A mask knows only "*" and "?": brackets and backslashes in it are plain characters, so
// they reach fnmatch escaped.
std::string PlainBrackets(const std::string& pattern) {
  std::string escaped;
  escaped.reserve(pattern.size());
  for (const char c : pattern) {
    if (c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Names match byte by byte with the case of ASCII letters folded, whatever the terminal's
// locale: in a UTF-8 locale fnmatch would take "?" for a whole character and fold other
// letters too. Should the locale not be had, the thread's own stays.
locale_t ByteLocale() {
  static const locale_t bytes = newlocale(LC_CTYPE_MASK, "C", locale_t{});
  return bytes;
}

FileTime LocalTime(fs::file_time_type modified) {
  const time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(modified)));
  tm local{};
  localtime_r(&seconds, &local);
  return {.year = local.tm_year + 1900,
          .month = local.tm_mon + 1,
          .day = local.tm_mday,
          .hour = local.tm_hour,
          .minute = local.tm_min,
          .second = local.tm_sec};
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  // No name holds a NUL, so a pattern with one matches nothing.
  if (!NamesAFile(pattern) || !NamesAFile(name)) return false;
  const std::string escaped = PlainBrackets(pattern);
  const locale_t previous = uselocale(ByteLocale());
  const bool matches = fnmatch(escaped.c_str(), name.c_str(), kCaseFold) == 0;
  uselocale(previous);
  return matches;
}

std::vector<SearchRecord> FindFiles(const std::string& mask) {
  const auto slash = mask.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : mask.substr(0, slash);
  const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  std::vector<SearchRecord> records;
  if (!NamesAFile(directory)) return records;
  // Every call takes an error code: a folder that cannot be read ends the listing quietly.
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (!MatchesPattern(pattern, name) || !entry->is_regular_file(error)) {
      error.clear();
      continue;
    }
    const std::uintmax_t size = entry->file_size(error);
    const fs::file_time_type modified = entry->last_write_time(error);
    if (error) {
      error.clear();
      continue;
    }
    records.push_back({LocalTime(modified), size, std::move(name)});
  }
  std::sort(records.begin(), records.end(),
            [](const SearchRecord& a, const SearchRecord& b) { return a.name < b.name; });
  return records;
}

}  // namespace host

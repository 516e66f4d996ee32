/*
 * Checks wildcard matching on plain strings, then file listing against real files. The listing
 * tests each build a scratch directory under the temporary directory, with the process id in its
 * name so that runs side by side do not meet, and remove it before and after use. Touch gives a
 * file a known time.
 */
#include "host/directory_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(MatchesPattern, WildcardsIgnoreTheCaseOfLetters) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"*.DMP", "kavella.dmp", true},   {"*.DMP", "KAVELLA.DMP", true},
      {"*.DMP", "KAVELLA.DMPX", false}, {"*.DMP", ".DMP", true},
      {"K?V*.D*", "kav.dump", true},    {"*", "", true},
      {"A*B*C", "AxxBxxBxC", true},     {"A*B*C", "AxxBxxBx", false},
      {"A[1].DMP", "a[1].dmp", true},   {"[AB].DMP", "A.DMP", false},
      {"A\\*", "A\\x", true},           {"A\\*", "Ax", false},
  };
  // A star may stand for nothing, so *.DMP takes .DMP. For A*B*C to take AxxBxxBxC a star has to
  // run past a B. Brackets and backslashes are ordinary characters.
  for (const auto& row : rows) {
    EXPECT_EQ(host::MatchesPattern(row.pattern, row.name), row.matches)
        << row.pattern << " ~ " << row.name;
  }
}

TEST(MatchesPattern, TakesBytesWhateverTheLocale) {
  // The locale belongs to the whole process, so its name is copied before the change and set back
  // at the end.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_FALSE(host::MatchesPattern("?.DMP", "\xC3\xA9.dmp"));  // "é" is two bytes
  EXPECT_TRUE(host::MatchesPattern("??.DMP", "\xC3\xA9.dmp"));
  EXPECT_FALSE(host::MatchesPattern("\xC3\x89*", "\xC3\xA9.dmp"));  // only ASCII letters fold
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST(FindFiles, ListsMatchingRegularFilesInNameOrder) {
  const fs::path directory =
      fs::temp_directory_path() / ("kavella-search-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory / "SUB.DMP");  // a directory is not listed
  for (const char* name : {"b.dmp", "A.DMP", ".hidden.dmp", "notes.txt"}) {
    std::ofstream(directory / name) << "x";
  }
  const auto records = host::FindFiles((directory / "*.DMP").string());
  ASSERT_EQ(records.size(), 3u);
  // The order is by character code, '.' (0x2E), 'A' (0x41), 'b' (0x62), so capitals come before
  // small letters.
  EXPECT_EQ(records[0].name, ".hidden.dmp");
  EXPECT_EQ(records[1].name, "A.DMP");
  EXPECT_EQ(records[2].name, "b.dmp");
  EXPECT_EQ(records[1].size, 1u);
  EXPECT_GE(records[1].time.year, 2020);  // a file made today
  EXPECT_TRUE(host::FindFiles((directory / "missing" / "*.DMP").string()).empty());
  fs::remove_all(directory);
}

// Sets the file's modification time to the given local time.
void Touch(const fs::path& file, int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  // tm counts years from 1900 and months from 0, so March 1994 is 94 and 2. The -1 in tm_isdst
  // leaves it to mktime to find out whether summer time applies.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  fs::last_write_time(file, std::chrono::file_clock::from_sys(
                                std::chrono::system_clock::from_time_t(mktime(&local))));
}

TEST(FindFiles, GivesTheModificationTimeInLocalTime) {
  const fs::path directory =
      fs::temp_directory_path() / ("kavella-times-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  std::ofstream(directory / "A.DMP") << "x";
  // The odd second, 31, has to come back unrounded.
  Touch(directory / "A.DMP", 1994, 3, 21, 14, 5, 31);
  const auto records = host::FindFiles((directory / "*.DMP").string());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(
      records[0].time,
      (host::FileTime{.year = 1994, .month = 3, .day = 21, .hour = 14, .minute = 5, .second = 31}));
  fs::remove_all(directory);
}

}  // namespace

#include "host/directory_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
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
  for (const auto& row : rows) {
    EXPECT_EQ(host::MatchesPattern(row.pattern, row.name), row.matches)
        << row.pattern << " ~ " << row.name;
  }
}

TEST(MatchesPattern, TakesBytesWhateverTheLocale) {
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
  EXPECT_EQ(records[0].name, ".hidden.dmp");
  EXPECT_EQ(records[1].name, "A.DMP");
  EXPECT_EQ(records[2].name, "b.dmp");
  EXPECT_EQ(records[1].size, 1u);
  EXPECT_GE(records[1].time >> 25, 2020u - 1980u);  // packed year of a file made today
  EXPECT_TRUE(host::FindFiles((directory / "missing" / "*.DMP").string()).empty());
  fs::remove_all(directory);
}

TEST(PackDosTime, PacksDateHighAndTimeLow) {
  EXPECT_EQ(host::PackDosTime(1994, 3, 21, 14, 5, 30), (0x1C75u << 16) | 0x70AFu);
}

}  // namespace

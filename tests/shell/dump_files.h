// Small dump files for the tests of info and diff, made byte by byte so that a test can damage
// any part of one: a header, records whose bytes tell their number, and the files in a
// temporary directory that goes with the fixture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/dump_file.h"

namespace shell_test {

// A valid header with these fields, as its 144 bytes.
inline std::string HeaderBytes(const std::string& model = "ER-3100",
                               const std::string& date = "24.12.2026",
                               const std::string& notesLine1 = "",
                               const std::string& notesLine2 = "") {
  const DumpHeader header = MakeDumpHeader({.ecrModel = model,
                                            .serialNumber = "42",
                                            .uploadDate = date,
                                            .notesLine1 = notesLine1,
                                            .notesLine2 = notesLine2});
  std::string bytes(sizeof header, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// `count` records, each of 68 bytes that are all its number, the first numbered `first`.
inline std::string Records(int count, int first = 0) {
  std::string bytes;
  for (int k = first; k < first + count; ++k) {
    bytes += std::string(kDumpRecordSize, static_cast<char>(k));
  }
  return bytes;
}

class DumpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kavella-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Writes the bytes as the file `name` of the temporary directory and gives its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

  std::filesystem::path directory_;
};

}  // namespace shell_test

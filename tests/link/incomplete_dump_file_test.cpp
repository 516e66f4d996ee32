/*
 * Checks on real files in a temporary directory that the object deletes its file when its scope
 * ends unless Keep was called, and that Remove reports whether the deletion worked.
 */
#include "link/incomplete_dump_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

class IncompleteDumpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so pattern holds the real directory name only after the
    // call.
    std::string pattern = (fs::temp_directory_path() / "kavella-incomplete-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    name_ = (directory_ / "UPLOAD.DMP").string();
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path directory_;
  std::string name_;
};

// Every way out of an upload ends at the object: only Keep leaves the file.
TEST_F(IncompleteDumpFileTest, ItsEndRemovesTheFileUnlessItWasKept) {
  const struct {
    const char* what;
    std::function<void(IncompleteDumpFile&)> act;
    bool stays;
  } rows[] = {
      {"left as it is", [](IncompleteDumpFile&) {}, false},
      {"kept", [](IncompleteDumpFile& file) { file.Keep(); }, true},
      {"removed", [](IncompleteDumpFile& file) { EXPECT_TRUE(file.Remove()); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The stream is a temporary, so the header is written and the file closed before the object
    // below takes over its name.
    std::ofstream(name_) << "header";
    {
      IncompleteDumpFile file(name_);
      row.act(file);
    }
    EXPECT_EQ(fs::exists(name_), row.stays);
  }
}

TEST_F(IncompleteDumpFileTest, AFileThatCannotBeRemovedIsReported) {
  IncompleteDumpFile file((directory_ / "MISSING.DMP").string());
  EXPECT_FALSE(file.Remove());
}

}  // namespace

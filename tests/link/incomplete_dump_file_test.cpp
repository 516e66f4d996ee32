#include "link/incomplete_dump_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

std::string Contents(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every way out of an upload ends at the object: only PutInPlace replaces the old file, and
// nothing but the old file is left.
TEST_F(IncompleteDumpFileTest, OnlyPuttingInPlaceReplacesTheOldFile) {
  const struct {
    const char* what;
    std::function<void(IncompleteDumpFile&)> act;
    const char* after;
  } rows[] = {
      {"left as it is", [](IncompleteDumpFile&) {}, "old"},
      {"put in place", [](IncompleteDumpFile& file) { EXPECT_TRUE(file.PutInPlace()); }, "new"},
      {"removed", [](IncompleteDumpFile& file) { EXPECT_TRUE(file.Remove()); }, "old"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::ofstream(name_) << "old";
    {
      IncompleteDumpFile file(name_);
      host::File temporary = CreateDumpFileTemporary(name_);
      ASSERT_TRUE(temporary.Write("new", 3));
      ASSERT_TRUE(temporary.Close());
      EXPECT_EQ(Contents(name_), "old");
      row.act(file);
    }
    EXPECT_EQ(Contents(name_), row.after);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
  }
}

// The temporary lies beside the file the link ends at, and the rename replaces that file: the
// link stays a link.
TEST_F(IncompleteDumpFileTest, ALinkIsFollowedToTheFileItNames) {
  fs::create_directory(directory_ / "real");
  const fs::path real = directory_ / "real" / "SHOP.DMP";
  std::ofstream(real) << "old";
  fs::create_symlink("real/SHOP.DMP", name_);
  EXPECT_EQ(DumpFileTemporaryName(name_), (directory_ / "real" / ".SHOP.DMP.part").string());
  IncompleteDumpFile file(name_);
  host::File temporary = CreateDumpFileTemporary(name_);
  ASSERT_TRUE(temporary.Write("new", 3));
  ASSERT_TRUE(temporary.Close());
  ASSERT_TRUE(file.PutInPlace());
  EXPECT_TRUE(fs::is_symlink(name_));
  EXPECT_EQ(Contents(real), "new");
  EXPECT_FALSE(fs::exists(directory_ / "real" / ".SHOP.DMP.part"));
}

// A leftover of a killed upload is emptied by the next one to the same name.
TEST_F(IncompleteDumpFileTest, ALeftoverTemporaryIsReplaced) {
  std::ofstream(DumpFileTemporaryName(name_)) << "leftover";
  host::File temporary = CreateDumpFileTemporary(name_);
  ASSERT_TRUE(temporary.IsOpen());
  EXPECT_EQ(temporary.Size(), 0);
}

TEST_F(IncompleteDumpFileTest, NothingIsMadeForANameThatIsNoFile) {
  fs::create_directory(name_);
  const host::File refused = CreateDumpFileTemporary(name_);
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(refused.LastError(), EISDIR);
  EXPECT_FALSE(fs::exists(DumpFileTemporaryName(name_)));
}

TEST_F(IncompleteDumpFileTest, TheTemporaryNamesAreTold) {
  const struct {
    const char* name;
    bool temporary;
  } rows[] = {
      {".SHOP.DMP.part", true}, {"/var/dumps/.SHOP.DMP.part", true},
      {"SHOP.DMP", false},      {"SHOP.DMP.part", false},
      {".SHOP.DMP", false},     {"/var/.dumps.part/SHOP.DMP", false},
      {".part", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(IsDumpFileTemporaryName(row.name), row.temporary) << row.name;
  }
}

// The trouble names the step, the name (as given, or the temporary left) and the reason.
TEST_F(IncompleteDumpFileTest, WhatCouldNotBeDoneIsReportedWithItsReason) {
  IncompleteDumpFile missing((directory_ / "MISSING.DMP").string());
  EXPECT_FALSE(missing.Remove());
  EXPECT_EQ(missing.Trouble(),
            (DumpFileTrouble{
                .step = DumpFileStep::Remove, .path = missing.TemporaryName(), .error = ENOENT}));

  // A folder that holds a file stands where the upload was to go: the rename is refused.
  IncompleteDumpFile file(name_);
  ASSERT_TRUE(CreateDumpFileTemporary(name_).IsOpen());
  fs::create_directory(name_);
  std::ofstream(fs::path(name_) / "KEEP") << "kept";
  EXPECT_FALSE(file.PutInPlace());
  EXPECT_EQ(file.Trouble(),
            (DumpFileTrouble{.step = DumpFileStep::PutInPlace, .path = name_, .error = EISDIR}));
}

}  // namespace

#include "host/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavella-fs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    directory = resolved;
    ASSERT_EQ(mkdir((directory + "/sub").c_str(), 0755), 0);
    std::FILE* file = std::fopen((directory + "/plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    home = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(home, 0);
  }
  void TearDown() override {
    ASSERT_EQ(fchdir(home), 0);
    close(home);
    std::remove((directory + "/plain").c_str());
    rmdir((directory + "/sub").c_str());
    rmdir(directory.c_str());
  }

  host::FreeSpace Query(const std::string& path) {
    host::FreeSpace space;
    EXPECT_TRUE(host::QueryFreeSpace(path, space)) << path;
    return space;
  }

  std::string directory;
  int home = -1;
};

TEST_F(FileSystemTest, TheCurrentDirectoryIsWhereTheProcessStands) {
  ASSERT_EQ(chdir((directory + "/sub").c_str()), 0);
  EXPECT_EQ(host::CurrentDirectory(), directory + "/sub");
  // A removed directory has no name any more.
  ASSERT_EQ(rmdir((directory + "/sub").c_str()), 0);
  EXPECT_EQ(host::CurrentDirectory(), "");
  host::FreeSpace space;
  EXPECT_FALSE(host::QueryFreeSpace("", space));
}

TEST_F(FileSystemTest, APathIsAnsweredForItsNearestExistingDirectory) {
  const host::FreeSpace reference = Query(directory);
  ASSERT_FALSE(reference.mountPoint.empty());
  EXPECT_EQ(directory.compare(0, reference.mountPoint.size(), reference.mountPoint), 0)
      << reference.mountPoint << " does not hold " << directory;
  ASSERT_EQ(chdir(directory.c_str()), 0);
  for (const std::string& path :
       {directory + "/sub", directory + "/sub/", directory + "/missing/deeper",
        directory + "/plain", directory + "/plain/x", std::string(""), std::string("sub"),
        std::string("missing/deeper"), std::string("plain")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Query(path).mountPoint, reference.mountPoint);
  }
}

TEST_F(FileSystemTest, TheMountPointIsTheFileSystemsOwn) {
  // The process file system is mounted on its own, and has no space to give.
  const host::FreeSpace proc = Query("/proc/self");
  EXPECT_EQ(proc.mountPoint, "/proc");
  EXPECT_EQ(proc.bytes, 0u);
  EXPECT_EQ(Query("/").mountPoint, "/");
  EXPECT_EQ(Query("/no/such/directory/anywhere").mountPoint, "/");
}

}  // namespace

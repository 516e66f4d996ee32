/*
 * Tests the queries about the current directory and free space, and how file operations treat
 * names with a NUL inside. Each test gets a fresh directory holding an empty file "plain" and a
 * directory "sub". Some tests change the process's working directory, so SetUp keeps a descriptor
 * of the old one and TearDown goes back through it before deleting the tree.
 */
#include "host/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/directory_search.h"
#include "host/files.h"

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char pattern[] = "/tmp/kavella-fs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char resolved[PATH_MAX];
    // The tests compare this path with what the system reports, which has symbolic links resolved,
    // so a linked /tmp would make them fail.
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
    // Results are ignored because a test may have removed "sub" already. The contents go first, as
    // rmdir takes only an empty directory.
    std::remove((directory + "/plain").c_str());
    rmdir((directory + "/sub").c_str());
    rmdir(directory.c_str());
  }

  host::FreeSpace Query(const std::string& path) {
    const std::optional<host::FreeSpace> space = host::QueryFreeSpace(path);
    EXPECT_TRUE(space.has_value()) << path;
    // EXPECT_TRUE does not stop the test, so a missing answer becomes an empty record instead of
    // being dereferenced.
    return space.value_or(host::FreeSpace{});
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
  // An empty path stands for the current directory, which has no name here, so there is nothing to
  // query.
  EXPECT_FALSE(host::QueryFreeSpace("").has_value());
}

TEST_F(FileSystemTest, APathIsAnsweredForItsNearestExistingDirectory) {
  const host::FreeSpace reference = Query(directory);
  ASSERT_FALSE(reference.mountPoint.empty());
  // Compares just the first characters: a mount point "/tmp" has to be the start of
  // "/tmp/kavella-fs-...".
  EXPECT_EQ(directory.compare(0, reference.mountPoint.size(), reference.mountPoint), 0)
      << reference.mountPoint << " does not hold " << directory;
  // Makes the empty and the relative paths below refer to the temporary tree.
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

// A name that holds a NUL names no file: the system would take the part before it ("plain",
// "sub") for the whole name, so each operation fails on it and leaves the files alone.
TEST_F(FileSystemTest, ANameWithANulReachesNoSystemCall) {
  const std::string plain = directory + "/plain";
  const std::string sub = directory + "/sub";
  // Built by count, since appending the literal "\0" would add nothing.
  const std::string nul(1, '\0');
  std::FILE* file = std::fopen(plain.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // Four bytes, so that the size check at the end notices a Create that truncated the file.
  std::fputs("kept", file);
  std::fclose(file);
  EXPECT_FALSE(host::IsRegularFile(plain + nul + ".DMP"));
  EXPECT_FALSE(host::IsDirectory(sub + nul + "x"));
  EXPECT_FALSE(host::File::OpenRead(plain + nul + "x").IsOpen());
  EXPECT_FALSE(host::File::Create(plain + nul + ".DMP").IsOpen());
  EXPECT_FALSE(host::EraseFile(plain + nul + ".DMP"));
  EXPECT_FALSE(host::RenameFile(plain + nul + "x", directory + "/renamed"));
  EXPECT_FALSE(host::QueryFreeSpace(sub + nul + "x").has_value());
  EXPECT_TRUE(host::FindFiles(sub + nul + "/*").empty());
  struct stat status {};
  ASSERT_EQ(stat(plain.c_str(), &status), 0) << "plain was removed or renamed";
  EXPECT_EQ(status.st_size, 4) << "plain was emptied";
}

}  // namespace

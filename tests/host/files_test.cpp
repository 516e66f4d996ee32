// The file handle where the system does less than asked: a write cut short by the file-size
// limit, a pipe whose reader takes a little at a time, and signals that interrupt a read or a
// write while it waits. What was asked for is done whole, or the call reports that it failed.
#include "host/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/thread_signals.h"

namespace {

namespace fs = std::filesystem;

// Bytes that differ from their neighbours, so that a piece lost or sent twice shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kavella-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    fifo_ = (directory_ / "LINE").string();
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // An end of the FIFO opened without waiting for the other, then blocking as a file is.
  int OpenEnd(int flags) const {
    const int fd = open(fifo_.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }

  fs::path directory_;
  std::string fifo_;
};

// The first write takes what the limit leaves and the next one fails: false, and the file
// holds the part that fitted.
TEST_F(FilesTest, AWriteTheFileSizeLimitCutsShortIsReported) {
  constexpr rlim_t kLimit = 1000;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_TRUE(saved.rlim_max == RLIM_INFINITY || saved.rlim_max > kLimit);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limited{kLimit, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  const std::string name = (directory_ / "FULL.DMP").string();
  host::File file = host::File::Create(name);
  const std::string bytes = Pattern(1500);
  const bool written = file.IsOpen() && file.Write(bytes.data(), bytes.size());
  const long long size = file.Size();

  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_FALSE(written);
  EXPECT_EQ(file.LastError(), EFBIG);
  EXPECT_EQ(size, static_cast<long long>(kLimit));
  EXPECT_TRUE(file.Close());
}

// Each failure keeps the system's reason, for the front end to word; an open that failed
// keeps it in the file it gives, also through a move.
TEST_F(FilesTest, AFailureKeepsTheSystemsReason) {
  const std::string folder = directory_.string();
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::function<host::File()> fail;
    int error;
  } rows[] = {
      {"open a missing file", [&] { return host::File::OpenRead(folder + "/MISSING.DMP"); },
       ENOENT},
      {"open a name with a NUL", [&] { return host::File::OpenRead("A" + nul + ".DMP"); }, EINVAL},
      {"create in a missing folder", [&] { return host::File::Create(folder + "/gone/A.DMP"); },
       ENOENT},
      {"create over a directory", [&] { return host::File::Create(folder); }, EISDIR},
      {"create over a FIFO", [&] { return host::File::Create(fifo_); }, ENOTSUP},
      {"read a directory",
       [&] {
         host::File file = host::File::OpenRead(folder);
         char byte;
         EXPECT_EQ(file.Read(&byte, 1), -1);
         return file;
       },
       EISDIR},
  };
  for (const auto& row : rows) {
    host::File failed = row.fail();
    const host::File moved = std::move(failed);
    EXPECT_EQ(moved.LastError(), row.error) << row.what;
  }
  EXPECT_EQ(host::File::OpenRead(fifo_).LastError(), 0) << "a file that opened holds no error";
}

// A megabyte into a pipe of 64 KB whose reader takes 4 KB at a time, the writer interrupted
// twice each time it waits: the calls of write end short or with EINTR, and all arrives in
// order.
TEST_F(FilesTest, AWriteGoesOutWholeThroughShortWritesAndInterruptions) {
  InterruptingSignal signal;
  // Opened for reading and writing, the FIFO opens at once; the handle never reads from it.
  host::File writer = host::File::OpenReadWrite(fifo_);
  ASSERT_TRUE(writer.IsOpen());
  const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  const std::string bytes = Pattern(1 << 20);
  bool written = false;
  InterruptedThread writing(signal, [&] { written = writer.Write(bytes.data(), bytes.size()); });

  std::string got;
  int interruptions = 0;
  for (;;) {
    const bool writerDone = writing.Done();  // all it wrote is in the pipe by now
    // The first signal ends a call that has written part, the second one that has written none.
    for (int i = 0; i < 2 && !writerDone; ++i) {
      if (writing.InterruptWhenBlocked()) ++interruptions;
    }
    char chunk[4096];
    const ssize_t n = read(reader, chunk, sizeof chunk);
    if (n > 0) {
      got.append(chunk, static_cast<std::size_t>(n));
    } else if (writerDone) {
      break;
    }
  }
  writing.Join();
  close(reader);

  EXPECT_TRUE(written);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes) << "the bytes came out of order";
  EXPECT_GT(interruptions, 0);
}

// A read of 200 bytes finds 100, then waits for the rest through three signals; at the end of
// the data, once the writer has gone, it gives 0.
TEST_F(FilesTest, AReadGoesOnThroughInterruptionsUntilItHasAll) {
  InterruptingSignal signal;
  const int writer = OpenEnd(O_RDWR);
  ASSERT_GE(writer, 0);
  host::File file = host::File::OpenRead(fifo_);
  ASSERT_TRUE(file.IsOpen());
  const std::string bytes = Pattern(200);
  ASSERT_EQ(write(writer, bytes.data(), 100), 100);

  std::string got(300, '\0');
  long long count = 0;
  InterruptedThread reading(signal, [&] { count = file.Read(got.data(), bytes.size()); });
  int interruptions = 0;
  for (int i = 0; i < 3; ++i) {
    if (reading.InterruptWhenBlocked()) ++interruptions;
  }
  ASSERT_EQ(write(writer, bytes.data() + 100, 100), 100);
  reading.Join();

  EXPECT_EQ(interruptions, 3);
  ASSERT_EQ(count, 200);
  EXPECT_EQ(got.substr(0, 200), bytes);
  close(writer);
  EXPECT_EQ(file.Read(got.data(), 1), 0);
}

}  // namespace

namespace {

// The file a name ends at, through links relative to their own folder, absolute ones, chains,
// a dangling one (the file an upload would make) and a loop, which must end.
TEST_F(FilesTest, FollowLinksEndsAtTheFileTheNameStandsFor) {
  const std::string d = directory_.string();
  fs::create_directories(directory_ / "a" / "b");
  std::ofstream(directory_ / "a" / "b" / "REAL.DMP") << "x";
  fs::create_symlink("b/REAL.DMP", directory_ / "a" / "relative");
  fs::create_symlink(d + "/a/relative", directory_ / "absolute");
  fs::create_symlink("GONE.DMP", directory_ / "dangling");
  fs::create_symlink("loop2", directory_ / "loop1");
  fs::create_symlink("loop1", directory_ / "loop2");
  const struct {
    std::string name;
    std::string reached;
  } rows[] = {
      {d + "/a/b/REAL.DMP", d + "/a/b/REAL.DMP"}, {d + "/a/relative", d + "/a/b/REAL.DMP"},
      {d + "/absolute", d + "/a/b/REAL.DMP"},     {d + "/dangling", d + "/GONE.DMP"},
      {d + "/NOTHING.DMP", d + "/NOTHING.DMP"},
  };
  for (const auto& row : rows) EXPECT_EQ(host::FollowLinks(row.name), row.reached) << row.name;
  const std::string looped = host::FollowLinks(d + "/loop1");
  EXPECT_TRUE(looped == d + "/loop1" || looped == d + "/loop2") << looped;
}

}  // namespace

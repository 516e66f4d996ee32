#include "host/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "host/host_state.h"

namespace host {
namespace {

std::string& OverriddenDirectory() { return TheHostState().programDirectory; }

int OpenRetrying(const std::string& name, int flags, OpenError* error) {
  if (!NamesAFile(name)) {
    if (error) *error = OpenError::Other;
    errno = EINVAL;
    return -1;
  }
  int fd;
  // Opened without waiting, so that a FIFO or a device in a file's place never blocks the
  // program; reads and writes then wait as usual.
  do {
    fd = open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (error) {
    *error = fd >= 0 ? OpenError::None : errno == ENOENT ? OpenError::NotFound : OpenError::Other;
  }
  return fd;
}

}  // namespace

std::string ProgramDirectory() {
  if (!OverriddenDirectory().empty()) return OverriddenDirectory();
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  const std::string name(path, static_cast<std::size_t>(length));
  return name.substr(0, name.rfind('/') + 1);
}

void OverrideProgramDirectory(const std::string& directory) {
  OverriddenDirectory() =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

bool NamesAFile(const std::string& name) { return name.find('\0') == std::string::npos; }

bool IsRegularFile(const std::string& name) {
  struct stat status {};
  return NamesAFile(name) && stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsDirectory(const std::string& name) {
  struct stat status {};
  return NamesAFile(name) && stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PathExists(const std::string& name) {
  struct stat status {};
  return NamesAFile(name) && stat(name.c_str(), &status) == 0;
}

namespace {

// For the operations that report through errno: a name that holds a NUL is refused as the
// system refuses an argument it cannot take.
bool RefuseNul(const std::string& name) {
  if (NamesAFile(name)) return false;
  errno = EINVAL;
  return true;
}

}  // namespace

bool EraseFile(const std::string& name) { return !RefuseNul(name) && unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return !RefuseNul(from) && !RefuseNul(to) && rename(from.c_str(), to.c_str()) == 0;
}

namespace {

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

bool SyncFolderOf(const std::string& name) {
  if (RefuseNul(name)) return false;
  const int folder = OpenRetrying(FolderOf(name), O_RDONLY | O_DIRECTORY, nullptr);
  if (folder < 0) return false;
  int result;
  do {
    result = fsync(folder);
  } while (result != 0 && errno == EINTR);
  const int error = errno;
  close(folder);
  errno = error;
  return result == 0;
}

std::string FollowLinks(const std::string& name) {
  if (!NamesAFile(name)) return name;
  std::string reached = name;
  // The system's own limit on links in a row (ELOOP past it).
  for (int step = 0; step < 40; ++step) {
    struct stat status {};
    if (lstat(reached.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return reached;
    char target[PATH_MAX];
    const ssize_t length = readlink(reached.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return reached;
    const std::string text(target, static_cast<std::size_t>(length));
    reached = text.front() == '/' || reached.find('/') == std::string::npos
                  ? text
                  : FolderOf(reached) + "/" + text;
  }
  return reached;
}

File::~File() {
  if (fd_ >= 0) close(fd_);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

File File::FromOpen(int fd) {
  File file(fd);
  if (fd < 0) file.error_ = errno;
  return file;
}

bool File::Failed() {
  error_ = errno;
  return false;
}

File File::NotOpened(int error) {
  File file;
  file.error_ = error;
  return file;
}

File File::OpenRead(const std::string& name, OpenError* error) {
  return FromOpen(OpenRetrying(name, O_RDONLY, error));
}

File File::OpenReadWrite(const std::string& name, OpenError* error) {
  return FromOpen(OpenRetrying(name, O_RDWR, error));
}

File File::Create(const std::string& name) {
  // Only a regular file is made or emptied: a device, a FIFO or a directory in its place would
  // take the writes and keep nothing. What stands there is not even opened (opening a device
  // may act on it); the check on the open file catches a swap in between.
  const auto notAFile = [](const struct stat& status) {
    return NotOpened(S_ISDIR(status.st_mode) ? EISDIR : ENOTSUP);
  };
  struct stat status {};
  if (NamesAFile(name) && stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return notAFile(status);
  }
  File file = FromOpen(OpenRetrying(name, O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY, nullptr));
  if (file.IsOpen()) {
    if (fstat(file.fd_, &status) != 0) return NotOpened(errno);
    if (!S_ISREG(status.st_mode)) return notAFile(status);
  }
  return file;
}

long long File::Read(void* buffer, std::size_t count) {
  if (fd_ < 0) {
    errno = EBADF;
    Failed();
    return -1;
  }
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd_, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Failed();
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

bool File::Write(const void* buffer, std::size_t count) {
  if (fd_ < 0) {
    errno = EBADF;
    return Failed();
  }
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = write(fd_, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing and names no error: the disk has no room for more.
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return Failed();
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool File::Seek(std::uint64_t offset) {
  if (fd_ < 0) errno = EBADF;
  return (fd_ >= 0 && lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0) || Failed();
}

bool File::Sync() {
  if (fd_ < 0) {
    errno = EBADF;
    return Failed();
  }
  int result;
  do {
    result = fsync(fd_);
  } while (result != 0 && errno == EINTR);
  return result == 0 || Failed();
}

bool File::Truncate(std::uint64_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return Failed();
  }
  int result;
  do {
    result = ftruncate(fd_, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 || Failed();
}

long long File::Size() {
  struct stat status {};
  if (fd_ < 0) errno = EBADF;
  if (fd_ < 0 || fstat(fd_, &status) != 0) {
    Failed();
    return -1;
  }
  return static_cast<long long>(status.st_size);
}

bool File::Close() {
  if (fd_ < 0) {
    errno = EBADF;
    return Failed();
  }
  const int result = close(std::exchange(fd_, -1));
  // After EINTR the descriptor is already released on Linux; only a real error counts.
  return result == 0 || errno == EINTR || Failed();
}

}  // namespace host

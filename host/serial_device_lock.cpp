#include "host/serial_device_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

// The most a lock file is read of: its ten characters and newline, with room for a longer id.
constexpr std::size_t kLongestLockText = 32;

int OpenRetried(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The id a lock file holds: none when there is no such file, -1 when it holds no id.
std::optional<long> LockHolder(const std::string& path) {
  const int fd = OpenRetried(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return -1;
  }
  char text[kLongestLockText];
  ssize_t got;
  do {
    got = read(fd, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  close(fd);
  long pid = 0;
  bool digits = false;
  for (ssize_t i = 0; i < got; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c) != 0) {
      if (pid > 99'999'999) return -1;
      pid = pid * 10 + (c - '0');
      digits = true;
    } else if (c == ' ' && !digits) {
      continue;
    } else if (c == '\n' && digits) {
      break;
    } else {
      return -1;
    }
  }
  return digits && pid > 0 ? pid : -1;
}

// A process that has ended but has not been waited for (its parent has not reaped it, or the
// container's first process reaps nothing) still answers kill; it holds no device any more.
bool Ended(long pid) {
  const std::string name = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(name.c_str(), "re");
  if (file == nullptr) return false;
  char text[512];
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[got] = '\0';
  // The state follows the name, which is in parentheses and may hold anything.
  const char* close = std::strrchr(text, ')');
  return close != nullptr && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

// A process that still runs; one of another user's still answers with EPERM.
bool Alive(long pid) {
  return (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) && !Ended(pid);
}

// Whether the file at path holds the device for another process: its id, -1 for a file that
// holds none, or 0 for no file, a stale one or one of this process.
long HolderOf(const std::string& path) {
  const std::optional<long> pid = LockHolder(path);
  if (!pid || *pid == static_cast<long>(getpid())) return 0;
  if (*pid < 0) return -1;
  return Alive(*pid) ? *pid : 0;
}

bool WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file that is linked into place: written whole first, so that no other program ever
// reads a lock file without its id.
std::string WriteTemporary(const std::string& folder) {
  const std::string path = folder + "/LTMP." + std::to_string(getpid());
  const int fd = OpenRetried(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return {};
  char text[kLongestLockText];
  const int size = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  // Readable by every program that looks, whatever the umask.
  const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, text, static_cast<std::size_t>(size));
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace

const LockFolders& SystemLockFolders() {
  static const LockFolders folders = {"/var/lock", "/run/lock"};
  return folders;
}

std::vector<std::string> LockFileNames(const std::string& devicePath) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path node = fs::canonical(devicePath, error);
  if (!error && !node.filename().empty()) names.push_back("LCK.." + node.filename().string());
  const std::string given = "LCK.." + fs::path(devicePath).filename().string();
  if (names.empty() || names.front() != given) names.push_back(given);
  return names;
}

long LiveLockHolder(const LockFolders& folders, const std::string& devicePath) {
  for (const std::string& folder : folders) {
    for (const std::string& name : LockFileNames(devicePath)) {
      if (const long pid = HolderOf(folder + "/" + name); pid != 0) return pid;
    }
  }
  return 0;
}

DeviceLockFile::~DeviceLockFile() { Release(); }

DeviceLockFile::DeviceLockFile(DeviceLockFile&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

DeviceLockFile& DeviceLockFile::operator=(DeviceLockFile&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

long DeviceLockFile::Take(const LockFolders& folders, const std::string& devicePath) {
  Release();
  if (const long holder = LiveLockHolder(folders, devicePath); holder != 0) return holder;
  const std::string name = LockFileNames(devicePath).front();
  for (const std::string& folder : folders) {
    const std::string temporary = WriteTemporary(folder);
    if (temporary.empty()) continue;  // a folder this user may not write, or none at all
    const std::string path = folder + "/" + name;
    // link() puts the file in place only where none is: two programs never both take it.
    bool linked = link(temporary.c_str(), path.c_str()) == 0;
    if (!linked && errno == EEXIST) {
      if (const long holder = HolderOf(path); holder != 0) {
        unlink(temporary.c_str());
        return holder;
      }
      unlink(path.c_str());  // stale
      linked = link(temporary.c_str(), path.c_str()) == 0;
    }
    unlink(temporary.c_str());
    if (linked) {
      path_ = path;
      return 0;
    }
  }
  return 0;
}

void DeviceLockFile::Release() {
  if (path_.empty()) return;
  // Another program may have taken a file that it found stale; that one is not ours to remove.
  if (LockHolder(path_) == static_cast<long>(getpid())) unlink(path_.c_str());
  path_.clear();
}

}  // namespace host

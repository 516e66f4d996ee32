#include "host/file_system.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "host/files.h"

namespace host {
namespace {

std::string NearestDirectory(std::string path) {
  if (path.empty()) return ".";
  for (;;) {
    if (IsDirectory(path)) return path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    path.erase(slash);
  }
}

bool IsOctal(char ch) { return ch >= '0' && ch <= '7'; }

// The mount table writes a blank, a tab, a newline and a backslash as three octal digits.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool Contains(const std::string& mountPoint, const std::string& directory) {
  if (mountPoint == "/") return true;
  return directory.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (directory.size() == mountPoint.size() || directory[mountPoint.size()] == '/');
}

// The longest mount point that holds the directory, as the mount table of this process lists
// them (the later of two equal ones is mounted over the earlier); empty without the table.
std::string MountPointFromTable(const std::string& directory) {
  std::ifstream table("/proc/self/mountinfo");
  std::string best;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    mountPoint = Unescaped(mountPoint);
    if (Contains(mountPoint, directory) && mountPoint.size() >= best.size()) best = mountPoint;
  }
  return best;
}

// Without the table: the highest parent that is still on the directory's device.
std::string MountPointByDevice(const std::string& directory) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return "/";
  std::string mountPoint = directory;
  while (mountPoint != "/") {
    const std::size_t slash = mountPoint.rfind('/');
    const std::string parent = slash == 0 ? "/" : mountPoint.substr(0, slash);
    struct stat parentStatus {};
    if (stat(parent.c_str(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev) break;
    mountPoint = parent;
  }
  return mountPoint;
}

}  // namespace

std::string CurrentDirectory() {
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return "";
  return path;
}

std::optional<FreeSpace> QueryFreeSpace(const std::string& path) {
  if (!NamesAFile(path)) return std::nullopt;
  const std::string directory = NearestDirectory(path);
  struct statvfs status {};
  int result;
  do {
    result = statvfs(directory.c_str(), &status);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::nullopt;
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return std::nullopt;
  FreeSpace space{.bytes = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize,
                  .mountPoint = MountPointFromTable(resolved)};
  if (space.mountPoint.empty()) space.mountPoint = MountPointByDevice(resolved);
  return space;
}

}  // namespace host

#include "host/config_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/files.h"

namespace host {
namespace {

std::optional<bool>& OverriddenWritable() {
  static std::optional<bool> writable;
  return writable;
}

// The variable's value when it is an absolute path, without trailing "/"s ("/" stays).
std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string path = value;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WithSlash(const std::string& path) { return path.back() == '/' ? path : path + "/"; }

}  // namespace

bool ProgramDirectoryWritable() {
  if (OverriddenWritable()) return *OverriddenWritable();
  // Write and search permission for the effective user, the one whose rights creating the
  // file will use.
  return faccessat(AT_FDCWD, ProgramDirectory().c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

void OverrideProgramDirectoryWritable(std::optional<bool> writable) {
  OverriddenWritable() = writable;
}

bool ProgramInstalled() {
  std::string directory = ProgramDirectory();
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  const std::string last = directory.substr(directory.rfind('/') + 1);
  return last == "bin" || last == "sbin" || !ProgramDirectoryWritable();
}

std::string ConfigHomeDirectory() {
  if (const auto base = AbsoluteVariable("XDG_CONFIG_HOME")) return WithSlash(*base) + "kavella/";
  if (const auto home = AbsoluteVariable("HOME")) return WithSlash(*home) + ".config/kavella/";
  return {};
}

bool MakeDirectories(const std::string& directory) {
  // Each "/" after the first character ends a parent; the whole name is the last one.
  for (std::size_t end = directory.find('/', 1); end != std::string::npos;
       end = directory.find('/', end + 1)) {
    const std::string part = directory.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsDirectory(directory);
}

bool NameExists(const std::string& name) {
  struct stat status {};
  return lstat(name.c_str(), &status) == 0;
}

}  // namespace host

// UUCP lock files: the LCK..NAME files in /var/lock or /run/lock by which terminal programs
// (cu, minicom, picocom) tell each other that a serial device is taken. A file holds the
// taker's process id in ASCII, right-aligned in ten characters and a newline; one whose
// process has ended is stale and holds nothing. The folders are a parameter, so that a test
// can point the program at a folder of its own.
#pragma once

#include <string>
#include <vector>

namespace host {

// The folders looked in, in order; the first that can be written takes this program's file.
using LockFolders = std::vector<std::string>;
// /var/lock and /run/lock.
const LockFolders& SystemLockFolders();

// The names a device's lock file may have: LCK.. and the last part of the path as given and,
// where that is a link (a /dev/serial/by-id name), of the node it leads to. The node's own
// name comes first; it is the one this program writes.
std::vector<std::string> LockFileNames(const std::string& devicePath);

// The process id in the live lock file of another process on the device, in any of the
// folders; 0 when there is none. A file without a readable id counts as live, with id -1: its
// writer may be writing it.
[[nodiscard]] long LiveLockHolder(const LockFolders& folders, const std::string& devicePath);

// This program's lock file on a device while it holds the device; removed when it goes (only
// while the file still holds this process's id).
class DeviceLockFile {
 public:
  DeviceLockFile() = default;
  ~DeviceLockFile();
  DeviceLockFile(DeviceLockFile&& other) noexcept;
  DeviceLockFile& operator=(DeviceLockFile&& other) noexcept;
  DeviceLockFile(const DeviceLockFile&) = delete;
  DeviceLockFile& operator=(const DeviceLockFile&) = delete;

  // Writes the file in the first folder that can be written, replacing a stale one. Gives the
  // id of the process whose live file stands in the way (-1 for an unreadable one), or 0: then
  // the file is written, or no folder could take it and the device goes without one.
  [[nodiscard]] long Take(const LockFolders& folders, const std::string& devicePath);
  // Removes the file now; nothing when none was written.
  void Release();
  // The file written; empty when none.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace host

// The files seam: the program's own directory, whole-file tests and a small file handle with
// the operations DOS gave (open, create, read, write, seek, close). Writes handle partial
// writes and interrupted calls; a failure is a false or negative result, never an exception,
// and its reason is kept as the system's error number (errno), for the front end to word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The directory of the running executable, with a trailing "/".
std::string ProgramDirectory();
// Tests put the program's directory elsewhere (a temporary one).
void OverrideProgramDirectory(const std::string& directory);

// False for a name that holds a NUL: the system would take the part before it for the whole
// name. No such name reaches a system call here; each operation fails on it instead.
bool NamesAFile(const std::string& name);
// The name is an existing regular file (or a link to one).
bool IsRegularFile(const std::string& name);
// The name is an existing directory (or a link to one).
bool IsDirectory(const std::string& name);
// EraseFile, RenameFile and SyncFolderOf leave the system's error number in errno when they
// fail (EINVAL for a name that holds a NUL).
[[nodiscard]] bool EraseFile(const std::string& name);
// Renames from over to, replacing an existing file.
[[nodiscard]] bool RenameFile(const std::string& from, const std::string& to);
// Waits until the entries of the folder that holds name (a rename into it) are on the disk.
[[nodiscard]] bool SyncFolderOf(const std::string& name);
// Something stands under the name (a link is followed).
bool PathExists(const std::string& name);
// The file that name ends at: the target of each symbolic link in turn (a relative one taken
// from the link's folder), or name itself. A loop or an unreadable link gives the name reached.
std::string FollowLinks(const std::string& name);

enum class OpenError { None, NotFound, Other };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  [[nodiscard]] static File OpenRead(const std::string& name, OpenError* error = nullptr);
  [[nodiscard]] static File OpenReadWrite(const std::string& name, OpenError* error = nullptr);
  // Creates the file, or empties an existing one; opened for reading and writing. Fails,
  // touching nothing, where the name stands for anything but a regular file (or a link to
  // one): EISDIR for a directory, ENOTSUP for a device, a FIFO or a socket.
  [[nodiscard]] static File Create(const std::string& name);
  // A file that is not open and holds error: what an operation gives that refused to open one.
  [[nodiscard]] static File NotOpened(int error);

  bool IsOpen() const { return fd_ >= 0; }
  // The system's error number of the last operation that failed on this file, or of the open
  // that failed; 0 when none has.
  int LastError() const { return error_; }
  // Reads up to count bytes; the number read (0 at the end), or -1 on an error. A directory
  // opens but fails here.
  [[nodiscard]] long long Read(void* buffer, std::size_t count);
  // Writes all count bytes; false when they could not all be written.
  [[nodiscard]] bool Write(const void* buffer, std::size_t count);
  [[nodiscard]] bool Seek(std::uint64_t offset);
  // Waits until what was written is on the disk; false when it could not be.
  [[nodiscard]] bool Sync();
  // Cuts the file to size bytes (the position stays where it was).
  [[nodiscard]] bool Truncate(std::uint64_t size);
  // The file's size in bytes, or -1.
  [[nodiscard]] long long Size();
  // Closes the file; false when closing reported an error (or it was not open).
  [[nodiscard]] bool Close();

 private:
  explicit File(int fd) : fd_(fd) {}
  // The file of an open's descriptor; for a failed open, not open and holding errno.
  static File FromOpen(int fd);
  // Notes errno as the reason of a failure; gives false, for the failing operation to give.
  bool Failed();

  int fd_ = -1;
  int error_ = 0;
};

}  // namespace host

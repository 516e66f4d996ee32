#include "link/incomplete_dump_file.h"

#include <cerrno>
#include <string_view>

namespace {

constexpr std::string_view kTemporaryStart = ".";
constexpr std::string_view kTemporaryEnd = ".part";

}  // namespace

std::string DumpFileTemporaryName(const std::string& path) {
  const std::string target = host::FollowLinks(path);
  const std::size_t slash = target.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, start) + std::string(kTemporaryStart) + target.substr(start) +
         std::string(kTemporaryEnd);
}

bool IsDumpFileTemporaryName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base =
      std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  return base.size() > kTemporaryStart.size() + kTemporaryEnd.size() &&
         base.starts_with(kTemporaryStart) && base.ends_with(kTemporaryEnd);
}

host::File CreateDumpFileTemporary(const std::string& path) {
  // What the rename would replace must be a dump file's kind of thing: a device, a FIFO or a
  // folder under the name is refused before anything is made.
  if (host::PathExists(path) && !host::IsRegularFile(path)) {
    return host::File::NotOpened(host::IsDirectory(path) ? EISDIR : ENOTSUP);
  }
  return host::File::Create(DumpFileTemporaryName(path));
}

IncompleteDumpFile::IncompleteDumpFile(const std::string& path)
    : path_(path), target_(host::FollowLinks(path)), temporary_(DumpFileTemporaryName(path)) {}

IncompleteDumpFile::~IncompleteDumpFile() {
  // On the way out there is no one left to tell when the file cannot be removed.
  if (pending_) static_cast<void>(host::EraseFile(temporary_));
}

bool IncompleteDumpFile::Failed(DumpFileStep step, const std::string& path, int error) {
  trouble_ = DumpFileTrouble{.step = step, .path = path, .error = error};
  return false;
}

bool IncompleteDumpFile::PutInPlace() {
  host::File file = host::File::OpenRead(temporary_);
  if (!file.IsOpen() || !file.Sync())
    return Failed(DumpFileStep::WriteRecords, path_, file.LastError());
  if (!host::RenameFile(temporary_, target_)) return Failed(DumpFileStep::PutInPlace, path_, errno);
  pending_ = false;
  // Renamed: only the folder's entry may not yet be on the disk, which a sync failure tells.
  return host::SyncFolderOf(target_) || Failed(DumpFileStep::WriteRecords, path_, errno);
}

bool IncompleteDumpFile::Remove() {
  pending_ = false;
  return host::EraseFile(temporary_) || Failed(DumpFileStep::Remove, temporary_, errno);
}

// The dump file of an upload while it comes in. The records go to a temporary file beside the
// file the upload is to replace, and only a complete upload (or one the user chose to keep) is
// put in that file's place, in one rename: an upload that fails, is cancelled or is killed
// never costs the last good copy, and the final name never holds half an upload. The register
// still holds its data. The object's end removes the temporary unless it was put in place, so
// that every way out of the upload (Esc, an error, a cancel from the shell, the program ended
// from outside, which unwinds) takes one path.
#pragma once

#include <optional>
#include <string>

#include "host/files.h"
#include "link/dump_file_trouble.h"
#include "text/text.h"

// The temporary of an upload to path: ".NAME.DMP.part" in the folder of the file that path
// ends at (through symbolic links), so that the rename stays within one file system. The
// dump-file pattern does not match it, and a leftover from a crash is replaced by the next
// upload to the same name.
std::string DumpFileTemporaryName(const std::string& path);
// The name (with or without a folder) has the form an upload gives its temporary.
bool IsDumpFileTemporaryName(const std::string& name);

// Creates (or empties a leftover of) the temporary of an upload to path. Fails, touching
// nothing, where path stands for anything but a regular file, a link to one or nothing (the
// file that is not open holds EISDIR for a directory, ENOTSUP for anything else).
[[nodiscard]] host::File CreateDumpFileTemporary(const std::string& path);

class IncompleteDumpFile {
 public:
  explicit IncompleteDumpFile(const std::string& path);
  ~IncompleteDumpFile();
  IncompleteDumpFile(const IncompleteDumpFile&) = delete;
  IncompleteDumpFile& operator=(const IncompleteDumpFile&) = delete;

  const std::string& TemporaryName() const { return temporary_; }
  // Syncs the temporary and renames it over the file the path ends at (a link stays a link),
  // then syncs the folder. False when it could not be put in place; it is then removed at
  // the end like any temporary, and the old file stays as it was.
  [[nodiscard]] bool PutInPlace();
  // Removes the temporary now; false when it could not be removed.
  [[nodiscard]] bool Remove();
  // Why the last PutInPlace or Remove failed, on the path as given (a removal on the
  // temporary's name); none before a failure.
  const std::optional<DumpFileTrouble>& Trouble() const { return trouble_; }

 private:
  // Notes the step that failed with errno as its reason; gives false.
  bool Failed(DumpFileStep step, const std::string& path, int error);

  std::string path_;
  std::string target_;
  std::string temporary_;
  bool pending_ = true;
  std::optional<DumpFileTrouble> trouble_;
};

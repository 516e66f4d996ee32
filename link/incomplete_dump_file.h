// The dump file of an upload that is not yet whole: from the header-only file that waits for
// the user to begin until the data is complete or the user chose to keep what came. Its end
// removes the file unless it was kept, so that every way out of the upload (Esc, No, an error,
// a cancel from the shell, the program ended from outside, which unwinds) takes one path. The
// register still holds its data.
#pragma once

#include "text/text.h"

class IncompleteDumpFile {
 public:
  explicit IncompleteDumpFile(const ShortString& path);
  ~IncompleteDumpFile();
  IncompleteDumpFile(const IncompleteDumpFile&) = delete;
  IncompleteDumpFile& operator=(const IncompleteDumpFile&) = delete;

  // The file stays: it is complete, or the user keeps it.
  void Keep();
  // Removes the file now; false when it could not be removed.
  [[nodiscard]] bool Remove();

 private:
  ShortString path_;
  bool pending_ = true;
};

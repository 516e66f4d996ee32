// The dump file of an upload that is not yet whole: from the header-only file that waits for
// the user to begin until the data is complete or the user chose to keep what came. Its end
// removes the file unless it was kept, so that every way out of the upload takes one path.
#pragma once

#include "screen/text.h"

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

// On the program's way out when it is ended from outside (SIGTERM and the like), which does not
// return through the upload: removes the file of the upload under way, as its end would. The
// register still holds its data. A failure shows nothing.
void RemoveIncompleteDumpFile();

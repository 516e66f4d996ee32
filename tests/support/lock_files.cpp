/*
 * Scans two lock folders and deletes the LCK.. files that begin with the given process number; a
 * folder that cannot be opened is skipped.
 */
#include "tests/support/lock_files.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace e2e {

void ForgetLockFilesOf(pid_t pid) {
  namespace fs = std::filesystem;
  for (const char* folder : {"/var/lock", "/run/lock"}) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      if (!entry->path().filename().string().starts_with("LCK..")) continue;
      // Stays 0 if no number can be read.
      long holder = 0;
      std::ifstream(entry->path()) >> holder;
      if (holder == static_cast<long>(pid)) fs::remove(entry->path(), error);
    }
  }
}

}  // namespace e2e

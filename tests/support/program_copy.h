// A copy of a built program in a temporary directory of its own, so that an end-to-end test
// controls what lies beside it (the configuration file). The directory goes with the object.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

class ProgramCopy {
 public:
  // folder: a directory inside the temporary one to hold the copy ("bin"), or none.
  explicit ProgramCopy(const std::string& program = KAVELLA_BUILD_DIR "/kavella",
                       const std::string& folder = "");
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  // False when the directory or the copy could not be made.
  bool Ready() const { return ready_; }
  // The copy's full name, and its directory with a trailing "/".
  const std::string& Path() const { return path_; }
  const std::string& Directory() const { return directory_; }

  // Puts a file (or a directory) of that name beside the program; false on failure.
  bool WriteFile(const std::string& name, std::string_view bytes) const;
  bool MakeDirectory(const std::string& name) const;

 private:
  std::string root_;
  std::string directory_;
  std::string path_;
  bool ready_ = false;
};

}  // namespace e2e

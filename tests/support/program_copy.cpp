/*
 * Makes a uniquely named temporary directory, copies the program into it or into a folder inside,
 * and removes the whole tree on destruction. ready_ turns true only after the copy succeeds.
 */
#include "tests/support/program_copy.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

ProgramCopy::ProgramCopy(const std::string& program, const std::string& folder) {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "kavella-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  // Set only once the directory exists, so the destructor also cleans up after the early return
  // below and removes nothing when mkdtemp failed.
  root_ = pattern;
  directory_ = folder.empty() ? pattern + "/" : pattern + "/" + folder + "/";
  if (!folder.empty() && !fs::create_directory(directory_, error)) return;
  path_ = directory_ + fs::path(program).filename().string();
  ready_ = fs::copy_file(program, path_, error) && !error;
}

ProgramCopy::~ProgramCopy() {
  if (root_.empty()) return;
  std::error_code error;
  fs::remove_all(root_, error);
}

bool ProgramCopy::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(directory_ + name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings a failed buffered write into the result.
  return static_cast<bool>(file.flush());
}

bool ProgramCopy::MakeDirectory(const std::string& name) const {
  std::error_code error;
  // Also false when the directory already exists.
  return fs::create_directory(directory_ + name, error);
}

}  // namespace e2e

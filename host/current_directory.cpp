/*
 * Copies getcwd's answer out of a heap buffer, turning a failure into an empty string.
 */
#include "host/current_directory.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace host {

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return buffer.data();
}

}  // namespace host

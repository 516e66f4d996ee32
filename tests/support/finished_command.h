// The built program run as a command to its end, without a terminal: standard input from
// /dev/null, standard output and error each kept apart, and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct FinishedCommand {
  int status = -1;  // the exit status, 128 + the signal that ended it, or -1 when it did not run
  std::string out;
  std::string error;
};

// Runs build/kavella with the arguments in directory (the test's own when empty). Standard
// output goes to the file outputFile when one is named (a full device, say), and is not kept.
// A program given addressSpace has no more than that many bytes of it (RLIMIT_AS).
FinishedCommand RunToEnd(const std::vector<std::string>& arguments,
                         const std::string& directory = "", const std::string& outputFile = "",
                         std::uint64_t addressSpace = 0);

}  // namespace e2e

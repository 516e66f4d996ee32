/*
 * The flush matters: without it, an error on buffered text could pass unseen until exit.
 */
#include "shell/standard_output.h"

#include <cstdio>

#include "shell/complaint.h"

bool WriteStandardOutput(std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) Complain("cannot write to standard output");
  return written;
}

// The commands' reports on standard output, written and flushed at once so that a full disk
// or a closed pipe is seen and told.
#pragma once

#include <string_view>

// False, after a complaint on standard error, when the text could not all be written.
[[nodiscard]] bool WriteStandardOutput(std::string_view text);

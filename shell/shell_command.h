// The commands that run from the shell without the full screen: "kavella upload FILE" and the
// others. Each reads its own options, writes to standard output and error, and ends with an
// exit status.
#pragma once

#include <optional>
#include <span>

// When the first argument names a command, runs it on the arguments after it and gives its
// exit status; nothing for a command line of the full screen (no arguments, or an option or a
// slash option first). Any other first word is refused with exit status 2 and one line on
// standard error, which names the nearest command when one is near ("'uplaod' is not a
// command; did you mean 'upload'?").
std::optional<int> RunShellCommand(int argc, char** argv);

// A command's own arguments, those after its name.
using CommandArguments = std::span<char* const>;

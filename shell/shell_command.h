// The commands that run from the shell without the full screen: "kavella upload FILE" and the
// others. Each reads its own options, writes to standard output and error, and ends with an
// exit status.
#pragma once

#include <optional>
#include <span>

// When the first argument names a command, runs it on the arguments after it and gives its
// exit status; nothing for a command line of the full screen.
std::optional<int> RunShellCommand(int argc, char** argv);

// A command's own arguments, those after its name.
using CommandArguments = std::span<char* const>;

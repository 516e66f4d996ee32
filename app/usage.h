// The two questions a command line may ask before the program takes the screen: --help (or
// -h) for a short usage and --version for the version, both answered on standard output.
#pragma once

#include <optional>

#include "shell/program_version.h"

// When an argument before any "--" is --help, -h or --version, also after a command's name,
// prints the answer to standard output and gives the exit code (0; 1 when standard output
// cannot be written). The terminal is not touched. None for every other command line: the
// program runs as usual.
std::optional<int> AnswerUsageOption(int argc, char** argv);

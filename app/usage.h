// The two questions a command line may ask before the program takes the screen: --help (or
// -h) for a short usage and --version for the version, both answered on standard output.
#pragma once

#include <string_view>

#include "shell/program_version.h"

// When an argument before any "--" is --help, -h or --version, also after a command's name,
// prints the answer to standard output and
// gives true with the exit code (0; 1 when standard output cannot be written). The terminal
// is not touched. False for every other command line: the program runs as usual.
bool AnswerUsageOption(int argc, char** argv, int& exitCode);

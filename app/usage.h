// The two questions a command line may ask before the program takes the screen: --help (or
// -h) for a short usage and --version for the version, both answered on standard output; and
// the one line on standard error that names what keeps the program from starting.
#pragma once

#include <optional>
#include <string_view>

// When an argument is --help, -h or --version, prints the answer to standard output and
// gives the exit code (0; 1 when standard output cannot be written). The terminal is not
// touched. None for every other command line: the program runs as usual.
std::optional<int> AnswerUsageOption(int argc, char** argv);

// The program's name and version, as --version and the wire trace give them.
inline constexpr char kProgramVersion[] = "Kavella 1.10";

// "kavella: " and text on standard error, as Unix tools name their complaints.
void Complain(std::string_view text);

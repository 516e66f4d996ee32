// Whether standard input and output can be the program's full-screen terminal, asked of the
// terminal database before ncurses starts (which on an unknown terminal type would print its own
// complaint and end the program). The check writes nothing and changes no terminal mode.
#pragma once

#include <string>

namespace terminal {

// Empty when inputFd and outputFd can be the full-screen terminal named by TERM; otherwise the
// cause in a few words for the user: "standard input is not a terminal", "standard output is
// not a terminal", "TERM is not set", "unknown terminal type "nosuchterm"" or "the terminal
// "dumb" cannot place the cursor". Once ncurses has a terminal set up only the two descriptors
// are looked at.
std::string TerminalProblem(int inputFd, int outputFd);

// What tigetstr gave is a string capability the terminal has (it gives null for one the
// terminal lacks and (char*)-1 for a name that is not a string capability).
bool Capability(const char* string);

}  // namespace terminal

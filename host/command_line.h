// The command line as the operating system passed it: the program's arguments joined into
// one tail, as DOS gave the characters after the program name.
#pragma once

#include <string>

namespace host {

void SetCommandLine(int argc, char** argv);
// The arguments joined by single blanks, at most 127 characters.
std::string CommandTail();

}  // namespace host

#include "terminal/terminal_check.h"

#include <unistd.h>

#include <cstdlib>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace terminal {

std::string TerminalProblem(int inputFd, int outputFd) {
  if (isatty(inputFd) == 0) return "standard input is not a terminal";
  if (isatty(outputFd) == 0) return "standard output is not a terminal";
  // A second entry finds the library's terminal set up, and the database was asked the first time.
  if (cur_term != nullptr) return {};
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  const std::string name = term;
  // With a status to fill in, the library reports a missing or generic entry instead of
  // printing a message and exiting.
  int status = 0;
  if (setupterm(name.c_str(), outputFd, &status) != OK)
    return "unknown terminal type \"" + name + "\"";
  const bool placesCursor = Capability(tigetstr("cup"));
  del_curterm(cur_term);
  if (!placesCursor) return "the terminal \"" + name + "\" cannot place the cursor";
  return {};
}

bool Capability(const char* string) {
  return string != nullptr && string != reinterpret_cast<const char*>(-1);
}

}  // namespace terminal

#include "host/standard_error.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace host {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::optional<unsigned> StandardErrorColumns() {
  winsize size{};
  // A pseudo-terminal whose window size was never set gives 0 columns.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

bool TerminalRedrawsLines() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace host

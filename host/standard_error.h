// Standard error as a shell command sees it: a terminal, where a progress line may be redrawn
// in place and must fit the terminal's width, or a pipe or file, which gets whole lines.
#pragma once

#include <optional>

namespace host {

bool StandardErrorIsTerminal();
// The width of standard error's terminal as it is now (the window size, asked anew at each
// call, so that a resized window is followed); none when standard error is no terminal or
// its terminal tells no width.
std::optional<unsigned> StandardErrorColumns();
// False when TERM is unset, empty or "dumb": a terminal that takes no control sequences, not
// even the return to the line's start and the erasing of its rest, so a line cannot be
// redrawn in place.
bool TerminalRedrawsLines();

}  // namespace host

// Standard error as a shell command sees it: a terminal, where a progress line may be redrawn
// in place, or a pipe or file, which gets whole lines.
#pragma once

namespace host {

bool StandardErrorIsTerminal();

}  // namespace host

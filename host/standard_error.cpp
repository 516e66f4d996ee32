/*
 * Asks isatty about standard error's own descriptor, so redirecting standard output changes
 * nothing.
 */
#include "host/standard_error.h"

#include <unistd.h>

namespace host {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace host

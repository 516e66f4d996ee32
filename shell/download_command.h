// "kavella download FILE": a dump file back into the register, without the full screen,
// through the same link as the download screen.
#pragma once

#include "shell/shell_command.h"

// Checks FILE's header as the download dialog does and sends nothing for one that fails;
// tells the user to key in 998, repeats the enquiry for up to --wait seconds while the
// register does not answer, then sends the records. The file is never changed. Gives the
// exit status.
int RunDownload(CommandArguments arguments);

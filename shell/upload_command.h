// "kavella upload FILE": the register's program and data into a new dump file, without the
// full screen, through the same link as the upload screen.
#pragma once

#include "shell/shell_command.h"

// Creates FILE with the header of the options (or the configuration's defaults and today's
// date), refusing an existing one without --force; tells the user to key in 996, waits up to
// --wait seconds for the register, then receives its records. A file that did not come in
// whole, cancelled or failed, is removed. Gives the exit status.
int RunUpload(CommandArguments arguments);

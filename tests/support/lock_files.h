// The UUCP lock files that a program killed with SIGKILL leaves in the system's lock folders.
// Its process number is soon another process's (there are only 32768 of them), and its lock
// file would then hold that device name for a later test's pseudo-terminal of the same number.
#pragma once

#include <sys/types.h>

namespace e2e {

// Removes every LCK.. file in /var/lock and /run/lock that names pid as its holder.
void ForgetLockFilesOf(pid_t pid);

}  // namespace e2e

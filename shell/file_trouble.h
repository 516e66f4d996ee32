// The shell's words for a dump file that a command could not make, open, read or write: what
// it could not do, the name whole as the user gave it, and the system's reason, as Unix tools
// put it ("cannot create x.DMP: Permission denied").
#pragma once

#include <string>

#include "link/dump_file_trouble.h"

// The line without "kavella: "; without the reason where the system gave none.
std::string FileTroubleText(const DumpFileTrouble& trouble);

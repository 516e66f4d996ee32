// The full screen's words for a dump file that a transfer could not open, read or write: the
// message box's text, with the name shown in code page 437 and cut in its middle to fit the
// box.
#pragma once

#include <optional>

#include "link/dump_file_trouble.h"
#include "text/text.h"

// "Error writing to " and the name, and so on for each step.
std::string DumpFileTroubleMessage(const DumpFileTrouble& trouble);

// Shows the trouble's message in a message box; nothing when there is none.
void ShowDumpFileTrouble(const std::optional<DumpFileTrouble>& trouble);

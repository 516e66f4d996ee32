// "kavella info [--json] FILE...": for each dump file its header's fields, its record count,
// its size and what is wrong with it, for people or, with --json, as one JSON object a line
// for scripts. Exit status 0 when every file is sound, 1 when one is damaged, 2 for a bad
// command line or a file that cannot be opened or read.
#pragma once

#include <string>

#include "shell/dump_file_contents.h"
#include "shell/shell_command.h"

int RunInfo(CommandArguments arguments);

// One file's report, ending in a newline.
std::string InfoText(const std::string& name, const DumpFileContents& contents);
std::string InfoJson(const std::string& name, const DumpFileContents& contents);

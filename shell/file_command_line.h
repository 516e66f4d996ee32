// The command line of the commands that look into dump files (info, diff): file names and one
// switch of the command's own; "--" ends the options, so that a file whose name starts with
// "-" can be named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_command.h"

struct FileCommandLine {
  std::vector<std::string> files;
  bool switched = false;  // the command's switch was given

  bool operator==(const FileCommandLine&) const = default;
};

// None, after a complaint naming it, for an option other than the switch.
std::optional<FileCommandLine> ReadFileCommandLine(std::string_view command,
                                                   CommandArguments arguments,
                                                   std::string_view switchName);
// The same with the line to tell in problem instead of the complaint.
std::optional<FileCommandLine> ReadFileCommandLine(std::string_view command,
                                                   CommandArguments arguments,
                                                   std::string_view switchName,
                                                   std::string& problem);

// The arguments that read back as line: the switch where it was given, then the files, after
// "--" where one of them would read as an option.
std::vector<std::string> FileCommandLineWords(const FileCommandLine& line,
                                              std::string_view switchName);

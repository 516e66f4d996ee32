/*
 * Sorts the arguments in one pass into the switch, file names and unknown options; how many files
 * are needed is left to the caller.
 */
#include "shell/file_command_line.h"

#include "shell/complaint.h"

std::optional<FileCommandLine> ReadFileCommandLine(std::string_view command,
                                                   CommandArguments arguments,
                                                   std::string_view switchName) {
  FileCommandLine line;
  bool options = true;
  for (const char* argument : arguments) {
    const std::string_view word(argument);
    if (options && word == "--") {
      options = false;
    } else if (options && word == switchName) {
      // With the switch "--all", the words "--all -- --all" set it and name one file, "--all". A
      // lone "-" is a file name too.
      line.switched = true;
    } else if (options && word.size() > 1 && word.front() == '-') {
      Complain(std::string(command) + ": unknown option " + std::string(word));
      return std::nullopt;
    } else {
      line.files.emplace_back(word);
    }
  }
  return line;
}

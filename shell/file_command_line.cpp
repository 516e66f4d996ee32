#include "shell/file_command_line.h"

#include <algorithm>

#include "shell/complaint.h"

namespace {

// A word before "--" that is read as an option, not as a file.
bool ReadsAsOption(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

}  // namespace

std::optional<FileCommandLine> ReadFileCommandLine(std::string_view command,
                                                   CommandArguments arguments,
                                                   std::string_view switchName,
                                                   std::string& problem) {
  FileCommandLine line;
  bool options = true;
  for (const char* argument : arguments) {
    const std::string_view word(argument);
    if (options && word == "--") {
      options = false;
    } else if (options && word == switchName) {
      line.switched = true;
    } else if (options && ReadsAsOption(word)) {
      problem = std::string(command) + ": unknown option " + std::string(word);
      return std::nullopt;
    } else {
      line.files.emplace_back(word);
    }
  }
  return line;
}

std::optional<FileCommandLine> ReadFileCommandLine(std::string_view command,
                                                   CommandArguments arguments,
                                                   std::string_view switchName) {
  std::string problem;
  std::optional<FileCommandLine> line =
      ReadFileCommandLine(command, arguments, switchName, problem);
  if (!line) Complain(problem);
  return line;
}

std::vector<std::string> FileCommandLineWords(const FileCommandLine& line,
                                              std::string_view switchName) {
  std::vector<std::string> words;
  if (line.switched) words.emplace_back(switchName);
  if (std::any_of(line.files.begin(), line.files.end(), ReadsAsOption)) words.emplace_back("--");
  words.insert(words.end(), line.files.begin(), line.files.end());
  return words;
}

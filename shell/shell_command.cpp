/*
 * Looks the first argument up in a table of names and functions. A new command needs an entry in
 * kCommands; its name must match exactly.
 */
#include "shell/shell_command.h"

#include <array>
#include <string_view>

#include "shell/diff_command.h"
#include "shell/download_command.h"
#include "shell/info_command.h"
#include "shell/upload_command.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(CommandArguments arguments);
};

constexpr std::array kCommands{
    Command{"upload", RunUpload},
    Command{"download", RunDownload},
    Command{"info", RunInfo},
    Command{"diff", RunDiff},
};

}  // namespace

std::optional<int> RunShellCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view name(argv[1]);
  for (const Command& command : kCommands) {
    if (command.name == name) {
      // The program's and the command's names are dropped: "kavella diff A B" has argc 4 and
      // passes on 2 arguments.
      return command.run(CommandArguments(argv + 2, static_cast<std::size_t>(argc - 2)));
    }
  }
  return std::nullopt;
}

#include "shell/shell_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/complaint.h"
#include "shell/diff_command.h"
#include "shell/download_command.h"
#include "shell/exit_status.h"
#include "shell/info_command.h"
#include "shell/ports_command.h"
#include "shell/upload_command.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(CommandArguments arguments);
};

constexpr std::array kCommands{
    Command{"upload", RunUpload}, Command{"download", RunDownload}, Command{"info", RunInfo},
    Command{"diff", RunDiff},     Command{"ports", RunPorts},
};

// A misspelling this near a command's name is taken for it in the suggestion.
constexpr std::size_t kNearCommand = 2;

// The edits (a letter put in, left out, changed, or two neighbours swapped) that turn a into b,
// letters compared without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  };
  // Three rows of the table: two back, one back and the one being filled.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = same(a[i - 1], b[j - 1]) ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + changed});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before = std::exchange(previous, row);
  }
  return previous[b.size()];
}

// The full screen's arguments are options ("-" first: --port, --trace, and what the usage
// answers) and the slash options, which may stand anywhere in a word with text around them
// ("/s/b"). Any other first word is meant as a command.
bool IsCommandWord(std::string_view word) {
  return !word.empty() && word.front() != '-' && word.find('/') == std::string_view::npos;
}

int RefuseUnknownCommand(std::string_view word) {
  std::string complaint = "'" + std::string(word) + "' is not a command";
  const Command* nearest = nullptr;
  std::size_t nearestDistance = kNearCommand + 1;
  for (const Command& command : kCommands) {
    const std::size_t distance = EditDistance(word, command.name);
    if (distance < nearestDistance) {
      nearest = &command;
      nearestDistance = distance;
    }
  }
  if (nearest != nullptr) complaint += "; did you mean '" + std::string(nearest->name) + "'?";
  Complain(complaint);
  return ExitCode(ExitStatus::BadCommandLine);
}

}  // namespace

std::optional<int> RunShellCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view name(argv[1]);
  for (const Command& command : kCommands) {
    if (command.name == name) {
      return command.run(CommandArguments(argv + 2, static_cast<std::size_t>(argc - 2)));
    }
  }
  if (IsCommandWord(name)) return RefuseUnknownCommand(name);
  return std::nullopt;
}

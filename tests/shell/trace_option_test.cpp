// The trace option taken out of the command line before the slash options are looked for,
// the file it names (or the variable's) opened for appending, and the refusals.
#include "shell/trace_option.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace {

namespace fs = std::filesystem;

struct Row {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name; FILE: the test's file
  std::optional<std::string> variable;
  bool opens;
  std::vector<std::string> left;  // the arguments that stay
  bool fileMade;                  // FILE was made (not the variable's)
};

TEST(TraceOption, IsTakenOutOfTheArgumentsAndItsFileOpened) {
  const fs::path directory = fs::temp_directory_path() / "kavella-trace-option";
  fs::remove_all(directory);
  fs::create_directories(directory);
  // A name with "/b" and "/s" in it, which the slash options would take for /B and /S.
  const std::string file = (directory / "bs.trace").string();
  const std::string variable = (directory / "variable.trace").string();
  const Row rows[] = {
      {"none", {"/S"}, std::nullopt, true, {"/S"}, false},
      {"option and file", {"/S", "--trace", "FILE", "/B"}, std::nullopt, true, {"/S", "/B"}, true},
      {"option=file", {"--trace=FILE"}, std::nullopt, true, {}, true},
      {"before the variable", {"--trace", "FILE"}, variable, true, {}, true},
      {"no file", {"/S", "--trace"}, std::nullopt, false, {}, false},
      {"empty file", {"--trace="}, std::nullopt, false, {}, false},
      {"unopenable", {"--trace", file + "/x"}, std::nullopt, false, {}, false},
      {"given twice", {"--trace", "FILE", "--trace=FILE"}, std::nullopt, false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(file);
    fs::remove(variable);
    if (row.variable) {
      setenv("KAVELLA_TRACE", row.variable->c_str(), 1);
    } else {
      unsetenv("KAVELLA_TRACE");
    }
    std::vector<std::string> words = {"kavella"};
    for (std::string argument : row.arguments) {
      if (const std::size_t at = argument.find("FILE"); at != std::string::npos) {
        argument.replace(at, 4, file);
      }
      words.push_back(argument);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    host::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    // As the program starts: the command line's problem first, then the file.
    EXPECT_EQ(host::CommandLineProblem().empty() && OpenRequestedTrace(), row.opens);
    if (row.opens) {
      std::string left;
      for (const std::string& argument : row.left) left += " " + argument;
      EXPECT_EQ(host::CommandTail(), left);
    }
    EXPECT_EQ(fs::exists(file), row.fileMade);
    EXPECT_FALSE(fs::exists(variable));
  }
  unsetenv("KAVELLA_TRACE");
  // The variable alone.
  setenv("KAVELLA_TRACE", variable.c_str(), 1);
  host::SetCommandLine(0, nullptr);
  EXPECT_TRUE(OpenRequestedTrace());
  EXPECT_TRUE(fs::exists(variable));
  unsetenv("KAVELLA_TRACE");
  fs::remove_all(directory);
}

}  // namespace

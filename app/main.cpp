#include "app/program.h"
#include "app/usage.h"
#include "shell/shell_command.h"

int main(int argc, char** argv) {
  // The usage first: "kavella upload --help" asks for it too.
  if (const std::optional<int> code = AnswerUsageOption(argc, argv)) return *code;
  if (const auto status = RunShellCommand(argc, argv)) return *status;
  return RunProgram(argc, argv);
}

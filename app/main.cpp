#include "app/program.h"
#include "app/usage.h"
#include "shell/shell_command.h"

int main(int argc, char** argv) {
  if (const auto status = RunShellCommand(argc, argv)) return *status;
  if (int code = 0; AnswerUsageOption(argc, argv, code)) return code;
  RunProgram(argc, argv);
}

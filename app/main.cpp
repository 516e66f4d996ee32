#include "app/program.h"
#include "app/usage.h"

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerUsageOption(argc, argv)) return *code;
  RunProgram(argc, argv);
}

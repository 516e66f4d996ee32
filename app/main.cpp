#include "app/program.h"
#include "app/trace_option.h"
#include "app/usage.h"

int main(int argc, char** argv) {
  if (int code = 0; AnswerUsageOption(argc, argv, code)) return code;
  if (!OpenRequestedTrace(argc, argv)) return 1;
  RunProgram(argc, argv);
}

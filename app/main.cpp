#include "app/program.h"
#include "app/usage.h"

int main(int argc, char** argv) {
  if (int code = 0; AnswerUsageOption(argc, argv, code)) return code;
  RunProgram(argc, argv);
}

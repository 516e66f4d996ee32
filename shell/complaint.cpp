/*
 * The line is put together first and written with one fputs call.
 */
#include "shell/complaint.h"

#include <cstdio>
#include <string>

void Complain(std::string_view text) {
  const std::string line = "kavella: " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

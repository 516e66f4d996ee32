#include "tests/support/register_simulator.h"

#include <stdlib.h>
#include <sys/wait.h>

RegisterSimulator::~RegisterSimulator() {
  if (output_ != nullptr) pclose(output_);
  unsetenv("KAVELLA_COM1");
}

bool RegisterSimulator::Start(const std::string& arguments) {
  const std::string command = std::string(KAVELLA_BUILD_DIR) +
                              "/kavella-sim --unpaced --answer-timeout 5 --reply-timeout 5 " +
                              arguments;
  output_ = popen(command.c_str(), "r");
  if (output_ == nullptr) return false;
  char line[256] = {};
  if (fgets(line, sizeof line, output_) == nullptr) return false;
  device_ = line;
  if (device_.empty() || device_.back() != '\n' || device_.rfind("/dev/", 0) != 0) return false;
  device_.pop_back();
  setenv("KAVELLA_COM1", device_.c_str(), 1);
  return true;
}

bool RegisterSimulator::AwaitLine(const std::string& start) {
  if (output_ == nullptr) return false;
  char line[512];
  while (fgets(line, sizeof line, output_) != nullptr) {
    read_ += line;
    if (std::string(line).rfind(start, 0) == 0) return true;
  }
  return false;
}

int RegisterSimulator::Finish(std::string& report) {
  if (output_ == nullptr) return -1;
  report += read_;
  read_.clear();
  char chunk[512];
  std::size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, output_)) > 0) report.append(chunk, count);
  const int status = pclose(output_);
  output_ = nullptr;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

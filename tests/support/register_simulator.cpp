#include "tests/support/register_simulator.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>

RegisterSimulator::~RegisterSimulator() {
  // A simulator that was not waited for is stopped, so that a job it is still in (waiting out
  // its time-outs for a PC that has gone) does not hold the test up.
  if (output_ != nullptr) {
    Signal(SIGTERM);
    pclose(output_);
  }
  unsetenv("KAVELLA_COM1");
}

bool RegisterSimulator::Start(const std::string& arguments) {
  // The shell names its process, then becomes the simulator in it.
  const std::string command = "echo $$; exec " + std::string(KAVELLA_BUILD_DIR) +
                              "/kavella-sim --unpaced --answer-timeout 5 --reply-timeout 5 " +
                              arguments;
  output_ = popen(command.c_str(), "r");
  if (output_ == nullptr) return false;
  char line[256] = {};
  if (fgets(line, sizeof line, output_) == nullptr) return false;
  pid_ = static_cast<pid_t>(std::atol(line));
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

bool RegisterSimulator::Signal(int signal) {
  return output_ != nullptr && pid_ > 0 && kill(pid_, signal) == 0;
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

void RegisterSimulator::Stop(std::string& report) {
  Signal(SIGTERM);
  Finish(report);
}

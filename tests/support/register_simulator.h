// The register simulator as a child process for tests: started unpaced with short time-outs,
// its device name read from its first line and put in KAVELLA_COM1, its report and exit code
// collected when it ends; one not waited for is stopped with SIGTERM.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class RegisterSimulator {
 public:
  RegisterSimulator() = default;
  ~RegisterSimulator();
  RegisterSimulator(const RegisterSimulator&) = delete;
  RegisterSimulator& operator=(const RegisterSimulator&) = delete;

  // Starts build/kavella-sim with the arguments (after "--unpaced --answer-timeout 5
  // --reply-timeout 5") and points KAVELLA_COM1 at its device; false when it did not start.
  bool Start(const std::string& arguments);
  const std::string& device() const { return device_; }
  // Reads its output up to a line that begins with `start` (the lines stay part of the report);
  // false when it ended first. Its auto job prints a line for each session as it ends.
  bool AwaitLine(const std::string& start);
  // Reads the rest of its output (the report) and waits for it to end; its exit code, or -1.
  int Finish(std::string& report);
  // Ends it with SIGTERM wherever its job waits, then collects its report as Finish does: for
  // a test that is done with it, so that no time-out of the register holds the test up.
  void Stop(std::string& report);
  // Sends it the signal while it runs; false when it could not be sent.
  bool Signal(int signal);

 private:
  FILE* output_ = nullptr;
  pid_t pid_ = -1;
  std::string device_;
  std::string read_;  // what AwaitLine has read of the report
};

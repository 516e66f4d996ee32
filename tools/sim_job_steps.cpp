// The steps both of the register's jobs take the same way.
#include <string>

#include "sim_jobs.h"

// Ends the job in every case: the false tells the caller to stop, and completed is left as it was.
bool SendGarbage(const SimOptions& options, const std::string& after, sim::Line& line,
                 SimReport& report) {
  report.faults.push_back(std::to_string(options.garbageBytes) + " random bytes" + after +
                          " (--garbage-after)");
  line.Send(sim::GarbageBytes(options.garbageBytes, options.seed));
  line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
  report.result = "sent garbage" + after;
  return false;
}

void Linger(const SimOptions& options, sim::Line& line, const SimReport& report) {
  // rfind at position 0 tests only the start of the text. In a download this result follows
  // PullPlug, so the wait is skipped.
  if (report.result.rfind("hung up", 0) != 0) {
    line.WaitForPcToLeave(sim::MsFromNow(options.lingerMs));
  }
}

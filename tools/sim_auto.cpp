// The auto job's run: a session for every opening of the line, each reported once the PC has
// let go of it, until the run ends.
#include "sim_auto.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "sim_auto_session.h"
#include "sim_jobs.h"

namespace {

constexpr long long kLookNs = 100'000'000;  // how often a wait looks for the idle limit

// Waits until the PC holds the line (`open`) or has let go of it; false with why when the run
// ends first: a stop request, --idle-timeout, or the plug pulled.
bool AwaitPc(const SimOptions& options, sim::Line& line, bool open, std::string& end) {
  const long long deadline =
      options.idleTimeoutMs > 0 ? sim::MsFromNow(options.idleTimeoutMs) : LLONG_MAX;
  while (line.PcHoldsLine() != open) {
    if (!line.Plugged()) {
      end = "the plug was pulled";
      return false;
    }
    if (!sim::StopReason().empty()) {
      end = sim::StopReason();
      return false;
    }
    const long long now = sim::NowNs();
    if (now >= deadline) {
      end =
          std::string(open ? "the PC did not open the line" : "the PC did not let go of the line") +
          " for " + std::to_string(options.idleTimeoutMs / 1000) + " s";
      return false;
    }
    const long long until = std::min(deadline, now + kLookNs);
    if (open) {
      line.WaitForPc(until);
    } else {
      line.WaitForPcToLeave(until);
    }
  }
  return true;
}

void PrintSession(long number, const SimOptions& options, const std::vector<sim::Record>& records,
                  const AutoSession& session) {
  if (session.job == 0) {
    std::printf("session %ld: no job (%s)\n", number, session.why.c_str());
    if (!session.report.faults.empty() || !session.report.remarks.empty()) {
      PrintFaultsAndRemarks(session.report);
    }
    std::fflush(stdout);
    return;
  }
  std::printf("session %ld: job %d\n", number, session.job);
  PrintReport(session.job, options, session.report);
  if (session.job == 998) {
    std::printf("same as the records it sends: %s\n", session.kept == records ? "yes" : "no");
    std::fflush(stdout);
  }
}

struct Tally {
  long begun = 0;
  long completed = 0;
};

}  // namespace

int RunAutoJob(const SimOptions& options, const std::vector<sim::Record>& records,
               sim::Line& line) {
  Tally uploads;
  Tally downloads;
  long sessions = 0;
  std::string end;
  while (AwaitPc(options, line, true, end)) {
    AutoSession session;
    RunAutoSession(options, records, line, session);
    if (!sim::StopReason().empty()) {
      if (session.job == 0) session.why = sim::StopReason();
      if (session.job != 0 && !session.report.completed) session.report.result = sim::StopReason();
    }
    const bool held = AwaitPc(options, line, false, end);
    PrintSession(++sessions, options, records, session);
    if (session.job != 0) {
      Tally& tally = session.job == 996 ? uploads : downloads;
      ++tally.begun;
      if (session.report.completed) ++tally.completed;
    }
    if (!held) break;
    if (options.sessions > 0 && sessions >= options.sessions) {
      end = "after " + std::to_string(sessions) + (sessions == 1 ? " session" : " sessions");
      break;
    }
  }
  std::printf("run ended: %s\n", end.c_str());
  std::printf("sessions: %ld\n", sessions);
  std::printf("uploads completed: %ld of %ld\n", uploads.completed, uploads.begun);
  std::printf("downloads completed: %ld of %ld\n", downloads.completed, downloads.begun);
  std::fflush(stdout);
  const bool allDone = uploads.completed == uploads.begun && downloads.completed == downloads.begun;
  return allDone ? 0 : 1;
}

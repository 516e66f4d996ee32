// kavella-sim: a simulated Sharp type-I cash register on a pseudo-terminal, the peer of the
// demo and of the end-to-end tests. See --help.
#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim_auto.h"
#include "sim_blocks.h"
#include "sim_jobs.h"
#include "sim_line.h"
#include "sim_options.h"
#include "sim_replay.h"

namespace {

constexpr int kUsageError = 2;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kavella-sim: %s\n", message.c_str());
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  // Pacing sleeps to the microsecond; the default slack of 50 us a wake-up would add up.
  prctl(PR_SET_TIMERSLACK, 1UL);
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(argc, argv, options, error)) {
    return UsageError(error);
  }
  if (options.help) {
    std::fputs(SimHelpText(), stdout);
    return 0;
  }
  sim::TracedTransfer replayed;
  if (!options.replay.empty() && !sim::LoadReplay(options, replayed, error)) {
    return UsageError(error);
  }
  std::vector<sim::Record> records;
  if (options.replay.empty() && (options.job == 996 || options.job == kAutoJob)) {
    if (options.file.empty()) {
      records = sim::GeneratedRecords(options.records, options.seed);
    } else if (!sim::ReadDumpRecords(options.file, records, error)) {
      return UsageError(error);
    }
  }
  sim::DumpWriter writer;
  if (options.job != 996 && !options.out.empty() && !writer.Create(options.out, error)) {
    return UsageError(error);
  }
  // The auto job writes the file anew with every download; until then it holds no records,
  // and each download reports its own writing of it.
  if (options.job == kAutoJob) static_cast<void>(writer.Finish());
  // Before the device is named: whoever starts a job may stop it from then on.
  sim::StopOnSignals();
  sim::Line line;
  if (!line.Create(error)) {
    return UsageError(error);
  }
  std::printf("%s\n", line.DeviceName().c_str());
  std::fflush(stdout);
  line.SetCharacterTime(options.paced ? CharacterNs(options) : 0);
  if (!options.replay.empty()) return sim::RunReplay(options, replayed, line);

  if (options.job == kAutoJob) {
    const int code = RunAutoJob(options, records, line);
    line.PullPlug();
    return code;
  }
  SimReport report;
  if (options.job == 996) {
    RunUpload(options, records, line, report);
  } else {
    RunDownload(options, options.out.empty() ? nullptr : &writer, line, report);
  }
  line.PullPlug();
  if (!report.completed && !sim::StopReason().empty()) report.result = sim::StopReason();
  PrintReport(options.job, options, report);
  return report.completed ? 0 : 1;
}

// What the register did, printed once the job has ended.
#include <cstdio>

#include "sim_jobs.h"

void PrintReport(const SimOptions& options, const SimReport& report) {
  const bool upload = options.job == 996;
  std::printf("job: %d\n", options.job);
  std::printf("result: %s\n", report.result.c_str());
  std::printf("records %s: %ld\n", upload ? "sent" : "received", report.records);
  std::printf("blocks %s: %ld\n", upload ? "sent" : "received", report.blocks);
  std::printf("naks %s: %ld\n", upload ? "received" : "sent", report.naks);
  if (!upload) std::printf("bad blocks: %ld\n", report.badBlocks);
  if (!upload && !options.out.empty()) std::printf("stored in: %s\n", options.out.c_str());
  if (report.faults.empty()) std::printf("faults: none\n");
  for (const std::string& fault : report.faults) std::printf("fault: %s\n", fault.c_str());
  for (const std::string& remark : report.remarks) std::printf("remark: %s\n", remark.c_str());
  std::fflush(stdout);
}

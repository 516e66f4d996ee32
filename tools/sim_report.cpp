// What the register did, printed once the job has ended.
#include <cstdio>

#include "sim_jobs.h"

// Only a remark equal to the one just before it is counted up, so the list keeps the order of
// events: A, A, B, A is held as A twice, B once, A once.
void SimReport::Remark(const std::string& text) {
  if (!remarks.empty() && remarks.back().first == text) {
    ++remarks.back().second;
  } else {
    remarks.emplace_back(text, 1);
  }
}

std::string Blocks(long count) {
  return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

void PrintReport(int job, const SimOptions& options, const SimReport& report) {
  const bool upload = job == 996;
  std::printf("job: %d\n", job);
  std::printf("result: %s\n", report.result.c_str());
  std::printf("records %s: %ld\n", upload ? "sent" : "received", report.records);
  std::printf("blocks %s: %ld\n", upload ? "sent" : "received", report.blocks);
  // The side that takes the blocks is the one that refuses them: in an upload the NAKs come in
  // from the PC, otherwise the register sends them.
  std::printf("naks %s: %ld\n", upload ? "received" : "sent", report.naks);
  if (!upload) std::printf("bad blocks: %ld\n", report.badBlocks);
  if (!upload && !options.out.empty()) std::printf("stored in: %s\n", options.out.c_str());
  PrintFaultsAndRemarks(report);
}

// An empty fault list is stated outright, while an empty remark list prints nothing.
void PrintFaultsAndRemarks(const SimReport& report) {
  if (report.faults.empty()) std::printf("faults: none\n");
  for (const std::string& fault : report.faults) std::printf("fault: %s\n", fault.c_str());
  for (const auto& [text, times] : report.remarks) {
    if (times == 1) {
      std::printf("remark: %s\n", text.c_str());
    } else {
      std::printf("remark: %s (%d times)\n", text.c_str(), times);
    }
  }
  std::fflush(stdout);
}

// The register's two jobs over the line: 996 sends the register's records to the PC, 998 takes
// them from the PC, each with the faults the options ask for, and what each did.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim_blocks.h"
#include "sim_line.h"
#include "sim_options.h"

struct SimReport {
  bool completed = false;
  std::string result;               // "completed", or why the job ended
  long records = 0;                 // 996: records acknowledged; 998: records taken and kept
  long blocks = 0;                  // blocks sent (996) or received (998), repeats included
  long naks = 0;                    // NAKs received (996) or sent (998)
  long badBlocks = 0;               // 998: blocks that failed their checks
  std::vector<std::string> faults;  // what was injected
  // What the PC did wrong, as the register saw it, each with how often in a row.
  std::vector<std::pair<std::string, int>> remarks;

  void Remark(const std::string& text);
};

// "1 block", "2 blocks".
std::string Blocks(long count);

// Job 996 with these records.
void RunUpload(const SimOptions& options, const std::vector<sim::Record>& records, sim::Line& line,
               SimReport& report);
// Job 998; records taken go to the writer when it is given.
void RunDownload(const SimOptions& options, sim::DumpWriter* writer, sim::Line& line,
                 SimReport& report);
// The jobs from their first block on, for a register that has exchanged the header block
// already (the auto job); neither lingers afterwards. TakeRecords also keeps what it stores.
void SendRecords(const SimOptions& options, const std::vector<sim::Record>& records,
                 sim::Line& line, SimReport& report);
void TakeRecords(const SimOptions& options, sim::DumpWriter* writer, std::vector<sim::Record>& kept,
                 sim::Line& line, SimReport& report);

// What job 996 or 998 did; the faults and remarks alone for a line opened without a job.
void PrintReport(int job, const SimOptions& options, const SimReport& report);
void PrintFaultsAndRemarks(const SimReport& report);

// Steps both jobs take alike.
// --garbage-after: random bytes `after` so many blocks, then the register waits for the PC to
// let go of the line. Gives false: the job ends with it.
bool SendGarbage(const SimOptions& options, const std::string& after, sim::Line& line,
                 SimReport& report);
// Sets the line up as the cable or the adapter of the options would carry the bytes (--pieces,
// --echo, --bit7-parity, --wrong-speed), and notes it as faults. Every job takes this step.
void SetUpCable(const SimOptions& options, sim::Line& line, SimReport& report);
// After the job, unless the register hung up: the line stays a while for the PC to close it.
void Linger(const SimOptions& options, sim::Line& line, const SimReport& report);

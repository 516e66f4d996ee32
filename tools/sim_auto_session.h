// One session of the auto job, from the PC opening the line to the end of the job it asked for.
#pragma once

#include <string>
#include <vector>

#include "sim_blocks.h"
#include "sim_jobs.h"
#include "sim_line.h"
#include "sim_options.h"

struct AutoSession {
  int job = 0;                    // 996, 998, or 0 when the PC asked for none
  std::string why;                // no job: why not
  SimReport report;               // the job's, or the faults and remarks of a session without one
  std::vector<sim::Record> kept;  // 998: the records taken
};

// The PC holds the line: offers an upload and runs the job the PC asks for.
void RunAutoSession(const SimOptions& options, const std::vector<sim::Record>& records,
                    sim::Line& line, AutoSession& session);

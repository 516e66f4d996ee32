// The auto job: the register as an operator works it, answering whichever job the PC's screen
// asks for each time the PC opens the line, until the run ends.
#pragma once

#include <vector>

#include "sim_blocks.h"
#include "sim_line.h"
#include "sim_options.h"

// Runs one session for every opening of the line and prints what each did, then a summary;
// gives the exit code: 0 when every job begun completed, 1 otherwise.
int RunAutoJob(const SimOptions& options, const std::vector<sim::Record>& records, sim::Line& line);

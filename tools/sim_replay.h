// --replay: the register's side of a traced transfer, played back so that a trace from a shop
// runs against the program here. The register's bursts go out in the trace's order, each after
// the gap the trace shows before it; where the trace shows the PC sending, the replay waits
// for as many bytes and tells whether they are the same.
#pragma once

#include <string>

#include "sim_line.h"
#include "sim_options.h"
#include "sim_trace_file.h"

namespace sim {

// The transfer --transfer picks from the --replay file (the last one without it), with the
// line pacing set from the line it was made at; false with a message in error.
bool LoadReplay(SimOptions& options, TracedTransfer& transfer, std::string& error);
// Plays it on the line and prints what happened; the exit code: 0 when the whole trace was
// played and the PC sent what the trace shows, 1 otherwise.
int RunReplay(const SimOptions& options, const TracedTransfer& transfer, Line& line);

}  // namespace sim

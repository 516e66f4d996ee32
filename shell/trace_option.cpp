/*
 * Opens the wire trace's file at the start and reports a failed write at the end, with the trace
 * module keeping the state between the two calls.
 */
#include "shell/trace_option.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "shell/complaint.h"
#include "shell/program_version.h"
#include "trace/wire_trace.h"

bool OpenRequestedTrace() {
  // The command line comes before the variable.
  std::string path = host::CommandLineTrace();
  if (path.empty()) {
    const char* variable = std::getenv("KAVELLA_TRACE");
    // An empty variable counts as unset; the null test has to come first, as getenv gives null for
    // a missing one.
    if (variable == nullptr || *variable == '\0') return true;
    path = variable;
  }
  const std::optional<std::string> cause = trace::OpenWireTrace(path, kProgramVersion);
  // A value here is the cause of a failure; nothing means the file is open.
  if (!cause) return true;
  Complain("cannot open the trace file " + path + ": " + *cause);
  return false;
}

void TellTraceWriteFailure() {
  const std::optional<trace::TraceWriteFailure> failure = trace::TakeTraceWriteFailure();
  if (!failure) return;
  Complain("cannot write the trace file " + failure->path + ": " + std::strerror(failure->error) +
           "; the trace ends there");
}

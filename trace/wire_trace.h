// The wire trace: the user's evidence of what the register did. For each transfer, a first
// line, then every byte that passed the port in bursts, then what the screen said, appended
// to the trace file. The port hands its bytes over without ever waiting on the file: a writer
// thread writes each line as soon as it is complete, from a queue that drops (and counts)
// what does not fit when the file falls behind; a write that fails ends the trace, not the
// transfer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/serial_device.h"
#include "trace/wire_trace_format.h"

namespace trace {

// What the first line of a transfer names.
struct TraceHeading {
  std::string job;  // "upload" or "download"
  std::uint8_t port = 1;
  std::string device;
  host::LineSettings wanted;
  host::LineSettings readBack;
  std::chrono::steady_clock::time_point opened;  // the port's opening: the bursts' time 0
};

// A write to the trace file that the system refused: the trace ends there for the rest of the
// run (or until a trace file is opened again).
struct TraceWriteFailure {
  std::string path;  // as it was given to OpenWireTrace
  int error = 0;     // the system's error number
};

// Opens path for appending (made when missing) as the trace of every later transfer; none
// when it is open, else the system's reason. program names the program and its version.
[[nodiscard]] std::optional<std::string> OpenWireTrace(const std::string& path,
                                                       std::string_view program);
// True once a trace file is open.
bool WireTraceOpen();
// The failed write of the trace file, once: a later call gives none until another write fails.
// A transfer's failure is known once TraceTransferEnds has returned.
std::optional<TraceWriteFailure> TakeTraceWriteFailure();

// A transfer begins: its first line, and the clock of its bursts starts. Nothing without a
// trace file.
void TraceTransferBegins(const TraceHeading& heading);
// Bytes that passed the port of the transfer in progress. Never waits for the file; callable
// from any thread, with the port's lock held.
void TraceBytes(WireDirection direction, const std::uint8_t* data, std::size_t size);
// A text the screen showed the user during the transfer: "message: TEXT", its control bytes
// written as names or codes (MessageLine).
void TraceMessage(std::string_view text);
// A question and the user's answer: "question: TEXT? Yes" (QuestionLine).
void TraceQuestion(std::string_view question, bool yes);
// The transfer's port is closed: the last burst and a closing line are written, and the call
// returns once the writer has written what was queued (or a second has passed).
void TraceTransferEnds();

}  // namespace trace

// The steps both of the register's jobs take the same way.
#include <string>

#include "sim_jobs.h"

// Gives false so that a caller can return it directly as the end of its job; `after` brings its
// own leading space, as in " after 2 blocks".
bool SendGarbage(const SimOptions& options, const std::string& after, sim::Line& line,
                 SimReport& report) {
  report.faults.push_back(std::to_string(options.garbageBytes) + " random bytes" + after +
                          " (--garbage-after)");
  // The result of the send can be ignored: if the PC has let go, the wait below ends at once.
  line.Send(sim::GarbageBytes(options.garbageBytes, options.seed));
  line.WaitForPcToLeave(sim::MsFromNow(options.answerTimeoutMs));
  report.result = "sent garbage" + after;
  return false;
}

void SetUpCable(const SimOptions& options, sim::Line& line, SimReport& report) {
  line.SetPieces(static_cast<std::size_t>(options.pieces), CharacterNs(options));
  line.SetEcho(options.echo);
  line.SetFraming(options.framing);
  if (options.pieces > 0) {
    report.faults.push_back("the register's bytes delivered in pieces of " +
                            std::to_string(options.pieces) + " (--pieces)");
  }
  if (options.echo) report.faults.push_back("the line echoes the PC's bytes (--echo)");
  // Indexed by the value of Framing, so the order must follow that enum: Same is 0 and finds the
  // null entry, which notes no fault, while OtherSpeed is 4 and finds the last.
  static const char* const kFramings[] = {
      nullptr,
      "even parity in bit 7 of the register's bytes, bit 7 of the PC's dropped (--bit7-parity)",
      "odd parity in bit 7 of the register's bytes, bit 7 of the PC's dropped (--bit7-parity)",
      "mark parity in bit 7 of the register's bytes, bit 7 of the PC's dropped (--bit7-parity)",
      "the register's bytes garbled as at another speed, and the PC's (--wrong-speed)"};
  if (const char* framing = kFramings[static_cast<int>(options.framing)]) {
    report.faults.push_back(framing);
  }
}

void Linger(const SimOptions& options, sim::Line& line, const SimReport& report) {
  // Matches only at the start of the result, as in "hung up after 2 blocks", so those wordings
  // must keep this prefix.
  if (report.result.rfind("hung up", 0) != 0) {
    line.WaitForPcToLeave(sim::MsFromNow(options.lingerMs));
  }
}

// What "kavella upload" and "kavella download" share around the link: the options put in force
// for this run (configuration, line, port, trace), the port taken into use, the waits that a
// stop signal ends, and the report of the outcome with its exit status. Every message goes to
// standard error: the steps' own words as "kavella: ..." lines, the outcome's as plain lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/dump_file_trouble.h"
#include "link/link_outcome.h"
#include "serial/serial_port.h"
#include "shell/exit_status.h"
#include "shell/transfer_options.h"
#include "shell/transfer_progress.h"
#include "text/text.h"

// The words of a step that failed, on standard error ("kavella: " and the text).
void TellOnStandardError(const std::string& text);
// An outcome's line, or the closing line with the file's name, on standard error as it is.
void SayOnStandardError(const std::string& text);

// Puts the options in force for this run only (the configuration file's values, then the
// options' line, port and trace over them), has the stop signals noted, and detects and opens
// the configured port for job ("upload", "download"): the port, or when it could not be had
// the status, after the failing step has told why.
struct PreparedTransfer {
  std::unique_ptr<SerialPort> port = nullptr;
  ExitStatus failure = ExitStatus::Success;
};
[[nodiscard]] PreparedTransfer PrepareTransfer(const TransferOptions& options,
                                               const std::string& job);

// The port while the command runs; closed again on every way out.
class OpenTransferPort {
 public:
  explicit OpenTransferPort(std::unique_ptr<SerialPort> port);
  ~OpenTransferPort();
  OpenTransferPort(const OpenTransferPort&) = delete;
  OpenTransferPort& operator=(const OpenTransferPort&) = delete;
  SerialPort& Port() const { return *port_; }

 private:
  std::unique_ptr<SerialPort> port_;
};

// The link's Waiting operation: redraws the progress when due, and ends the wait at once when
// a stop signal has come (the one thing that unwinds, host::EndOfProgram, caught by the
// command, which takes it for a cancel).
void WaitForRegister(TransferProgress& progress);

// Tells how the exchange ended: the dump file's trouble that stopped it, with the whole name and
// the system's reason, then the outcome in the full screen's words, the device lost, the line
// error and the cause the line showed, if any; gives the outcome's exit status (a device that
// went away counts as the port's trouble, a cause shown as the line's). quiet: a success
// tells nothing.
ExitStatus ReportLinkOutcome(SerialPort& port, const LinkResult& result, LinkDirection direction,
                             bool quiet, const std::optional<DumpFileTrouble>& fileTrouble);

// The exit status of an exchange's result.
ExitStatus StatusOfOutcome(const LinkResult& result, bool deviceGone);

/*
 * Does the work around the link that a transfer command needs before, during and after the
 * exchange. PrepareTransfer lays the options over the loaded configuration, opens the trace and
 * then the port, which the command hands to an OpenTransferPort to be closed on leaving. While the
 * link waits, WaitForRegister turns a stop signal into an exception and otherwise ticks the
 * progress line. ReportLinkOutcome asks the port for its line status and lost device, so it must
 * run while that OpenTransferPort still lives; StatusOfOutcome gives its exit status.
 */
#include "shell/transfer_session.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/line_settings.h"
#include "host/command_line.h"
#include "host/real_clock.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "link/outcome_texts.h"
#include "link/transfer_port.h"
#include "serial/serial_port.h"
#include "shell/complaint.h"
#include "shell/file_trouble.h"
#include "shell/trace_option.h"
#include "system/country_info.h"
#include "trace/wire_trace.h"

namespace {

// The options' line over the configuration's; nothing of it is saved.
void ApplyLineOptions(const TransferOptions& options, ConfigRecord& config) {
  // An option not given leaves the configuration's value; the optional itself is tested, so an
  // index of 0 still counts as given.
  if (options.baudRateIndex) config.baudRateIndex = *options.baudRateIndex;
  if (options.parityIndex) config.parityIndex = *options.parityIndex;
  if (options.wordLengthIndex) config.wordLengthIndex = *options.wordLengthIndex;
  if (options.stopBits) config.stopBits = *options.stopBits;
}

// The pointers reach into the strings of words, so words must outlive the result and stay
// unchanged while it is in use.
std::vector<char*> Words(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return argv;
}

// --port and --trace go to the host's command line, where the port steps and the trace look.
// "--port COMn" is the port itself for this run, in place of the configuration's, so that
// every message names the port and the device in use, and the advice its variable.
void SetHostCommandLine(const TransferOptions& options, ConfigRecord& config) {
  std::vector<std::string> words = {"kavella"};
  for (const std::string& argument : options.hostArguments) {
    std::vector<std::string> alone = {"kavella", argument};
    // Each argument is read alone behind a program name, so a port above 0 can only come from that
    // argument. One that gives 3 sets serialPort to 3 and is not passed on; of several ports the
    // last wins.
    const int port = host::ReadCommandLine(2, Words(alone).data()).comPort;
    if (port > 0) {
      config.serialPort = static_cast<std::uint8_t>(port);
    } else {
      words.push_back(argument);
    }
  }
  host::SetCommandLine(static_cast<int>(words.size()), Words(words).data());
}

}  // namespace

// The wire trace notes the messages as the full screen's message boxes note theirs.
void TellOnStandardError(const std::string& text) {
  trace::TraceMessage(text);
  Complain(text);
}

void SayOnStandardError(const std::string& text) {
  trace::TraceMessage(text);
  const std::string line = text + "\n";
  std::fputs(line.c_str(), stderr);
}

// The order counts: the options change what LoadConfiguration has filled in, the host's command
// line must be set before the trace looks there, and the port is detected only once the
// configuration names the right one. The first failing step ends the work with port left null.
PreparedTransfer PrepareTransfer(const TransferOptions& options, const std::string& job) {
  // Static, since the host's clock is still asked after this function has returned, as by
  // TodayText.
  static host::RealClock clock;
  host::UseClock(clock);
  host::InstallFaultHandlers();
  CreateCountryInfo();
  LoadConfiguration(TellOnStandardError);
  ApplyLineOptions(options, Configuration());
  SetHostCommandLine(options, Configuration());
  if (!OpenRequestedTrace()) return {.failure = ExitStatus::FileTrouble};
  // A line of standard error takes the device's name whole, however long.
  if (!DetectConfiguredPort(TellOnStandardError, MessageRoom::Whole)) {
    return {.failure = ExitStatus::PortTrouble};
  }
  std::unique_ptr<SerialPort> port =
      OpenConfiguredPort(job, TellOnStandardError, MessageRoom::Whole);
  if (!port) return {.failure = ExitStatus::PortTrouble};
  return {.port = std::move(port)};
}

// port must not be null: the destructor calls Close on it untested, so RunUpload turns back first
// when PrepareTransfer gave none.
OpenTransferPort::OpenTransferPort(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

// Once the port is closed the trace has its last lines.
OpenTransferPort::~OpenTransferPort() {
  port_->Close();
  TellTraceWriteFailure();
}

void WaitForRegister(TransferProgress& progress) {
  if (host::EndRequested()) throw host::EndOfProgram{};
  progress.Tick();
}

ExitStatus StatusOfOutcome(const LinkResult& result, bool deviceGone) {
  const LinkOutcome outcome = result.outcome;
  // A lost device outranks the rest unless the exchange completed: BlockTimeout gives PortTrouble
  // with the device gone, else LineTrouble with a cause, else TimedOut.
  if (outcome != LinkOutcome::Completed && deviceGone) return ExitStatus::PortTrouble;
  if (result.cause != LinkCause::None) return ExitStatus::LineTrouble;
  switch (outcome) {
    case LinkOutcome::Completed:
      return ExitStatus::Success;
    case LinkOutcome::HeaderTimeout:
    case LinkOutcome::BlockStartTimeout:
    case LinkOutcome::BlockTimeout:
    case LinkOutcome::RetryTimeout:
    case LinkOutcome::EnquiryFailed:
    case LinkOutcome::AckTimeout:
      return ExitStatus::TimedOut;
    case LinkOutcome::TooManyRetries:
    case LinkOutcome::TooManyErrors:
      return ExitStatus::TooManyErrors;
    case LinkOutcome::StoreFailed:
    case LinkOutcome::ReadFailed:
      return ExitStatus::FileTrouble;
    case LinkOutcome::Cancelled:
      return ExitStatus::Cancelled;
    case LinkOutcome::BlockMissing:
      return ExitStatus::LineTrouble;
    case LinkOutcome::EndNotSent:
      return ExitStatus::PortTrouble;
  }
  return ExitStatus::FileTrouble;
}

ExitStatus ReportLinkOutcome(SerialPort& port, const LinkResult& result, LinkDirection direction,
                             bool quiet, const std::optional<DumpFileTrouble>& fileTrouble) {
  const LinkOutcome outcome = result.outcome;
  // Only a success is silent; a failure gives its full report even when quiet.
  if (quiet && outcome == LinkOutcome::Completed) return ExitStatus::Success;
  if (fileTrouble) TellOnStandardError(FileTroubleText(*fileTrouble));
  for (const std::string& text : LinkOutcomeMessages(outcome, direction)) SayOnStandardError(text);
  if (outcome == LinkOutcome::Cancelled) {
    SayOnStandardError(direction == LinkDirection::Upload ? "Upload cancelled"
                                                          : "Download cancelled");
  }
  ReportLostDevice(port, outcome, TellOnStandardError, MessageRoom::Whole);
  if (const std::string text = LineErrorText(port.LastLineStatus()); !text.empty())
    SayOnStandardError(text);
  const std::string cause = LinkCauseText(result, TranslateLineSettings(Configuration()).line);
  if (!cause.empty()) SayOnStandardError(cause);
  return StatusOfOutcome(result, port.DeviceGone());
}

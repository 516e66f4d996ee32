#include "shell/download_command.h"

#include <memory>
#include <string>
#include <utility>

#include "host/allocation.h"
#include "host/files.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "host/standard_error.h"
#include "link/dump_file.h"
#include "link/link_protocol.h"
#include "link/record_source.h"
#include "shell/complaint.h"
#include "shell/dump_file_problems.h"
#include "shell/file_trouble.h"
#include "shell/transfer_session.h"

namespace {

// The download dialog's check of the header; false after telling what is wrong: the system's
// reason where the read failed, otherwise the dialog's words.
bool HeaderPasses(host::File& file, const std::string& name) {
  const std::optional<DumpHeader> header = ReadDumpHeaderBytes(file);
  // The file was just opened: an error it holds is this read's.
  if (!header && file.LastError() != 0) {
    Complain(FileTroubleText({DumpFileStep::ReadHeader, name, file.LastError()}));
    return false;
  }
  const std::optional<std::string> problem = HeaderProblem(name, header);
  if (problem) Complain(*problem);
  return !problem;
}

// Sends the records of the source's file, which stands after its header; Cancelled when a stop
// signal came.
LinkResult Send(SerialPort& port, const TransferOptions& options, RecordSource& source,
                TransferProgress& progress) {
  const std::uint64_t deadline =
      host::TheClock().NowMs() + std::uint64_t{options.waitSeconds} * 1000;
  try {
    const SendOperations operations{
        .ShowLinkEstablished = [&progress] { progress.Start(); },
        .ShowByteCount = [&progress](std::uint32_t total) { progress.Count(total); },
        .NextRecord = [&source] { return source.NextRecord(); },
        .CheckCancel = host::EndRequested,
        .Waiting = [&progress] { WaitForRegister(progress); },
        // In place of the screen's question: the enquiry goes again until --wait has passed,
        // and no wait for its answer goes past it.
        .RetryEnquiry = [deadline] { return host::TheClock().NowMs() < deadline; },
        .enquiryDeadline = deadline,
    };
    return SendDump(port, operations);
  } catch (const host::EndOfProgram&) {
    return {LinkOutcome::Cancelled};
  }
}

}  // namespace

int RunDownload(CommandArguments arguments) {
  TransferOptions options;
  if (std::string problem;
      !ReadTransferOptions(arguments, LinkDirection::Download, options, problem)) {
    Complain(problem);
    return ExitCode(ExitStatus::BadCommandLine);
  }
  const std::string& name = options.file;
  const std::unique_ptr<RecordGroup> buffer(host::NewOrNull<RecordGroup>());
  if (!buffer) {
    Complain("Not enough memory to complete operation");
    return ExitCode(ExitStatus::FileTrouble);
  }
  host::File file = host::File::OpenRead(name);
  if (!file.IsOpen()) {
    Complain(FileTroubleText({DumpFileStep::Open, name, file.LastError()}));
    return ExitCode(ExitStatus::FileTrouble);
  }
  // Nothing goes to the register for a file that fails the check.
  if (!HeaderPasses(file, name)) return ExitCode(ExitStatus::FileTrouble);
  const long long read = file.Size();
  const std::uint64_t size = read < 0 ? 0 : static_cast<std::uint64_t>(read);
  const std::uint64_t total = RecordCountOfSize(size);

  PreparedTransfer prepared = PrepareTransfer(options, "download");
  if (!prepared.port) return ExitCode(prepared.failure);
  const OpenTransferPort port(std::move(prepared.port));
  if (!options.quiet) {
    SayOnStandardError("Key in 998 . (X) TTL on the cash register; waiting " +
                       std::to_string(options.waitSeconds) + " s for it");
  }
  TransferProgress progress(LinkDirection::Download, total, options.quiet,
                            host::StandardErrorIsTerminal());
  RecordSource source(file, *buffer, name);
  const LinkResult result = Send(port.Port(), options, source, progress);
  const LinkOutcome outcome = result.outcome;
  progress.Finish();
  const ExitStatus status = ReportLinkOutcome(port.Port(), result, LinkDirection::Download,
                                              options.quiet, source.Trouble());
  static_cast<void>(file.Close());
  // A cron job's success mails nothing.
  if (options.quiet && outcome == LinkOutcome::Completed) return ExitCode(status);
  if (outcome == LinkOutcome::Completed && PartialRecordBytes(size) != 0) {
    SayOnStandardError("The partial record at the end of the dump file was not sent");
  }
  SayOnStandardError(name + ": " + std::to_string(progress.Records()) + " of " +
                     std::to_string(total) + " records sent");
  return ExitCode(status);
}

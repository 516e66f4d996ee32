#include "shell/upload_command.h"

#include <string>
#include <utility>

#include "config/config_record.h"
#include "host/files.h"
#include "host/run_time.h"
#include "host/standard_error.h"
#include "link/dump_file.h"
#include "link/incomplete_dump_file.h"
#include "link/link_protocol.h"
#include "link/record_store.h"
#include "shell/complaint.h"
#include "shell/file_trouble.h"
#include "shell/transfer_session.h"
#include "system/country_info.h"
#include "system/dos_services.h"

namespace {

// The header the upload dialog would make: each field from its option, or else the
// configuration's default (today for the date).
DumpHeader HeaderOf(const TransferOptions& options) {
  const ConfigRecord& config = Configuration();
  const auto note = [&](std::size_t i) { return i < options.notes.size() ? options.notes[i] : ""; };
  return MakeDumpHeader({.ecrModel = options.model.value_or(config.defaultEcrModel.Get()),
                         .serialNumber = options.serial.value_or(config.defaultSerialNumber.Get()),
                         .uploadDate = options.date.value_or(TodayText()),
                         .notesLine1 = note(0),
                         .notesLine2 = note(1)});
}

// Makes the upload's temporary with its header, as the upload dialog does; false after
// telling why.
[[nodiscard]] bool CreateDumpFile(const std::string& name, const DumpHeader& header,
                                  host::File& file) {
  file = CreateDumpFileTemporary(name);
  if (!file.IsOpen()) {
    Complain(FileTroubleText({DumpFileStep::Create, name, file.LastError()}));
    return false;
  }
  if (!WriteDumpHeader(file, header)) {
    Complain(FileTroubleText({DumpFileStep::WriteHeader, name, file.LastError()}));
    static_cast<void>(file.Close());
    static_cast<void>(host::EraseFile(DumpFileTemporaryName(name)));
    return false;
  }
  return true;
}

// Receives the records into the store's file, which stands after its header; Cancelled when a
// stop signal came.
LinkResult Receive(SerialPort& port, const TransferOptions& options, RecordStore& store,
                   TransferProgress& progress) {
  try {
    const ReceiveOperations operations{
        .ShowLinkEstablished = [&progress] { progress.Start(); },
        .ShowByteCount = [&progress](std::uint32_t total) { progress.Count(total); },
        .StoreRecord = [&store](const DumpRecord& record) { return store.Store(record); },
        .FinishRecords = [&store] { return store.Finish(); },
        // A cancelled upload leaves the register's last block unacknowledged.
        .CheckCancel = host::EndRequested,
        .Waiting = [&progress] { WaitForRegister(progress); },
        // The user keys in the job after the command has started.
        .headerWaitMs = std::uint64_t{options.waitSeconds} * 1000,
    };
    return ReceiveDump(port, operations);
  } catch (const host::EndOfProgram&) {
    return {LinkOutcome::Cancelled};
  }
}

}  // namespace

int RunUpload(CommandArguments arguments) {
  TransferOptions options;
  if (std::string problem;
      !ReadTransferOptions(arguments, LinkDirection::Upload, options, problem)) {
    Complain(problem);
    return ExitCode(ExitStatus::BadCommandLine);
  }
  const std::string& name = options.file;
  if (!options.force && FileExists(name)) {
    Complain(name + " exists already; --force overwrites it");
    return ExitCode(ExitStatus::FileTrouble);
  }
  PreparedTransfer prepared = PrepareTransfer(options, "upload");
  if (!prepared.port) return ExitCode(prepared.failure);
  const OpenTransferPort port(std::move(prepared.port));
  // The header comes after the configuration has been read, for its defaults. Until the
  // upload is complete it goes to a temporary; a file of the name stays as it was till then.
  const bool hadFile = FileExists(name);
  IncompleteDumpFile incomplete(name);
  host::File file;
  if (!CreateDumpFile(name, HeaderOf(options), file)) return ExitCode(ExitStatus::FileTrouble);

  if (!options.quiet) {
    SayOnStandardError("Key in 996 . (X) TTL on the cash register; waiting " +
                       std::to_string(options.waitSeconds) + " s for it");
  }
  TransferProgress progress(LinkDirection::Upload, 0, options.quiet,
                            host::StandardErrorIsTerminal());
  RecordStore store(file, name);
  const LinkResult result = Receive(port.Port(), options, store, progress);
  const LinkOutcome outcome = result.outcome;
  progress.Finish();
  const ExitStatus status =
      ReportLinkOutcome(port.Port(), result, LinkDirection::Upload, options.quiet, store.Trouble());
  const std::string records = std::to_string(progress.Records()) + " records";
  // The records were synced at the end of the data; a close that fails loses none.
  static_cast<void>(file.Close());
  if (outcome == LinkOutcome::Completed) {
    if (!incomplete.PutInPlace()) {
      // The temporary is still there when the rename failed; then the old file stands.
      const bool replaced = !host::IsRegularFile(incomplete.TemporaryName());
      Complain(FileTroubleText(*incomplete.Trouble()) + (replaced  ? ""
                                                         : hadFile ? "; the old file was kept"
                                                                   : "; the upload was not kept"));
      return ExitCode(ExitStatus::FileTrouble);
    }
    if (!options.quiet) SayOnStandardError(name + ": " + records);
  } else if (!incomplete.Remove()) {
    Complain(FileTroubleText(*incomplete.Trouble()));
  } else {
    SayOnStandardError(name + (hadFile ? ": the old file was kept" : ": removed") +
                       ", the upload did not complete (" + records + " had come)");
  }
  return ExitCode(status);
}

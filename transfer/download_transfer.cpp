#include "transfer/download_transfer.h"

#include <memory>
#include <string>

#include "host/allocation.h"
#include "host/files.h"
#include "link/dump_file.h"
#include "link/link_outcome.h"
#include "link/link_protocol.h"
#include "link/record_source.h"
#include "link/transfer_port.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "terminal/utf8.h"
#include "transfer/cancel_check.h"
#include "transfer/dump_file_messages.h"
#include "transfer/outcome_boxes.h"
#include "transfer/transfer_window.h"

namespace {

constexpr std::uint8_t kBlink = 0x80;
constexpr int kStatusRow = kTransferWindow.Row(kLinkLineRow);
// Where the byte counter stands: the "0" of the established line, then every later total.
constexpr int kByteCountColumn = kTransferWindow.Column(57);

// A body that is not a whole number of records: the bytes after the last whole record cannot
// be sent.
bool EndsInPartialRecord(host::File& file) {
  const long long size = file.Size();
  return size > 0 && PartialRecordBytes(static_cast<std::uint64_t>(size)) != 0;
}

void ShowLinkEstablished() {
  WriteHot("Communication established, bytes downloaded - ~0~", kTransferWindow.Column(11),
           kStatusRow, {.normal = Scheme.TransferWindow, .hot = Scheme.TransferHighlight});
}

void ShowByteCount(std::uint32_t total) {
  WriteAt(std::to_string(total), kByteCountColumn, kStatusRow, Scheme.TransferHighlight);
}

// Sends the records of the file, whose header has passed its check, and shows the outcome.
void SendRecords(SerialPort& port, host::File& file, RecordGroup& buffer, const std::string& name) {
  const bool partialRecord = EndsInPartialRecord(file);
  WriteAt("  Wait, establishing communications link ...  ", kTransferWindow.Column(13), kStatusRow,
          static_cast<std::uint8_t>(Scheme.TransferWindow | kBlink));
  RecordSource source(file, buffer, name);
  const SendOperations operations{
      ShowLinkEstablished, ShowByteCount,     [&source] { return source.NextRecord(); },
      CheckCancel,         KeepKeysForCancel, RetryEnquiry,
  };
  const LinkResult result = SendDump(port, operations);
  const LinkOutcome outcome = result.outcome;
  // The link has stopped at the failed read, before anything more went to the register.
  ShowDumpFileTrouble(source.Trouble());
  ShowLinkOutcome(outcome, LinkDirection::Download);
  // The register has every whole record; the user is told that the file held a little more.
  if (outcome == LinkOutcome::Completed && partialRecord) {
    MessageBox("The partial record at the end of the dump file was not sent");
  }
  ReportLostDevice(port, outcome, MessageBox);
  ReportLineError(port.LastLineStatus());
  ReportLinkCause(result);
}

}  // namespace

void DownloadTransfer(const DownloadJob& job, SerialPort& port) {
  const std::string& name = job.path;
  const std::unique_ptr<RecordGroup> buffer(host::NewOrNull<RecordGroup>());
  if (!buffer) {
    MessageBox("Not enough memory to complete operation");
    return;
  }
  host::File file = host::File::OpenRead(name);
  if (!file.IsOpen()) {
    ShowDumpFileTrouble(DumpFileTrouble{DumpFileStep::Open, name, file.LastError()});
    return;
  }
  // The file is read again: it may have changed since the dialog showed it.
  const std::optional<DumpHeader> header = ReadDumpHeaderBytes(file);
  if (!header) {
    ShowDumpFileTrouble(DumpFileTrouble{DumpFileStep::ReadHeader, name, file.LastError()});
  } else if (!HasDumpSignature(*header)) {
    // The version is not looked at here: a file of another version is still sent.
    MessageBox(ShortenText(terminal::NameForScreen(name), 48) + " is corrupted");
  } else {
    SendRecords(port, file, *buffer, name);
  }
  // A failure to close has nothing to tell: the file was only read.
  static_cast<void>(file.Close());
}

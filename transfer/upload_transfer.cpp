#include "transfer/upload_transfer.h"

#include <string>

#include "host/files.h"
#include "link/link_protocol.h"
#include "link/record_store.h"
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
constexpr int kLinkRow = kTransferWindow.Row(kLinkLineRow);
// Where the byte total stands: just after "bytes uploaded - ".
constexpr int kTotalColumn = kTransferWindow.Column(56);

void ShowWaitingForLink() {
  WriteAt("  Wait, establishing communications link ...  ", kTransferWindow.Column(13), kLinkRow,
          static_cast<std::uint8_t>(Scheme.TransferWindow | kBlink));
}

void ShowLinkEstablished() {
  WriteHot("Communication established, bytes uploaded - ~0~", kTransferWindow.Column(12), kLinkRow,
           {.normal = Scheme.TransferWindow, .hot = Scheme.TransferHighlight});
}

// The total grows with each record, so a new number is at least as wide as the last and covers it
// without clearing.
void ShowByteCount(std::uint32_t total) {
  WriteAt(std::to_string(total), kTotalColumn, kLinkRow, Scheme.TransferHighlight);
}

// Closes the file; a complete one takes the dump file's place, an incomplete one too unless
// the user has it deleted (the old dump file then stays as it was). A failure to close or
// delete shows nothing. Until the user has answered, the program's way out removes it.
void KeepOrDelete(host::File& file, const std::string& name, LinkOutcome outcome,
                  IncompleteDumpFile& incomplete) {
  const bool remove =
      outcome != LinkOutcome::Completed &&
      AskYesNo("Delete incomplete " + ShortenText(terminal::NameForScreen(name), 40));
  static_cast<void>(file.Close());
  if (remove) {
    static_cast<void>(incomplete.Remove());
  } else if (!incomplete.PutInPlace()) {
    ShowDumpFileTrouble(incomplete.Trouble());
  }
}

}  // namespace

void UploadTransfer(const UploadJob& job, IncompleteDumpFile& incomplete, SerialPort& port) {
  const std::string& name = job.path;
  // Where the file cannot be had, the upload ends before the link: the old dump file stays.
  host::File file = host::File::OpenReadWrite(incomplete.TemporaryName());
  if (!file.IsOpen()) {
    ShowDumpFileTrouble(DumpFileTrouble{DumpFileStep::Open, name, file.LastError()});
    return;
  }
  if (!SeekFirstRecord(file)) {
    ShowDumpFileTrouble(DumpFileTrouble{DumpFileStep::Position, name, file.LastError()});
    return;
  }
  ShowWaitingForLink();

  RecordStore store(file, name);
  const ReceiveOperations operations{
      .ShowLinkEstablished = ShowLinkEstablished,
      .ShowByteCount = ShowByteCount,
      .StoreRecord = [&store](const DumpRecord& record) { return store.Store(record); },
      .FinishRecords = [&store] { return store.Finish(); },
      .CheckCancel = CheckCancel,
      .Waiting = KeepKeysForCancel,
  };
  const LinkResult result = ReceiveDump(port, operations);
  const LinkOutcome outcome = result.outcome;
  // The link has stopped at the failed write, before anything more went to the register.
  ShowDumpFileTrouble(store.Trouble());
  ShowLinkOutcome(outcome, LinkDirection::Upload);
  ReportLostDevice(port, outcome, MessageBox);
  ReportLineError(port.LastLineStatus());
  ReportLinkCause(result);
  KeepOrDelete(file, name, outcome, incomplete);
}

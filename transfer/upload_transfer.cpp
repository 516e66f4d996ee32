#include "transfer/upload_transfer.h"

#include <memory>
#include <string>

#include "host/allocation.h"
#include "host/files.h"
#include "host/utf8.h"
#include "link/link_protocol.h"
#include "link/record_store.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "screen/video.h"
#include "transfer/cancel_check.h"
#include "transfer/outcome_messages.h"
#include "transfer/transfer_port.h"
#include "transfer/transfer_state.h"

namespace {

constexpr std::uint8_t kBlink = 0x80;
constexpr std::uint16_t kLinkRow = 13;
// Where the byte total stands: just after "bytes uploaded - ".
constexpr std::uint16_t kTotalColumn = 61;

ShortString NameShortenedTo(std::uint16_t width) {
  return ShortenText(host::NameForScreen(Transfer().DumpFileName), width);
}

void ShowWaitingForLink() {
  WriteAt("  Wait, establishing communications link ...  ", 18, kLinkRow,
          static_cast<std::uint8_t>(Scheme.TransferWindow | kBlink));
}

void ShowLinkEstablished() {
  WriteHot("Communication established, bytes uploaded - ~0~", 17, kLinkRow, Scheme.TransferWindow,
           '~', Scheme.TransferHighlight);
}

void ShowByteCount(std::uint32_t total) {
  WriteAt(std::to_string(total), kTotalColumn, kLinkRow, Scheme.TransferHighlight);
}

// Closes the file; for an incomplete one, the user may have it deleted. A failure to close
// or delete shows nothing. Until the user has answered, the program's way out removes it.
void KeepOrDelete(host::File& file, LinkOutcome outcome) {
  const bool remove =
      outcome != LinkOutcome::Completed && AskYesNo("Delete incomplete " + NameShortenedTo(40));
  Transfer().IncompleteDumpFile.clear();
  static_cast<void>(file.Close());
  if (remove) static_cast<void>(host::EraseFile(Transfer().DumpFileName));
}

}  // namespace

void UploadTransfer() {
  const std::unique_ptr<RecordGroup> buffer(host::NewOrNull<RecordGroup>());
  if (!buffer) {
    MessageBox("Not enough memory to complete operation");
    return;
  }
  const ShortString& name = Transfer().DumpFileName;
  host::File file = host::File::OpenReadWrite(name);
  if (!file.IsOpen()) {
    MessageBox("Error opening " + NameShortenedTo(46));
    return;
  }
  if (!SeekFirstRecord(file)) {
    MessageBox("Error reading " + NameShortenedTo(46));
    return;
  }
  ShowWaitingForLink();

  RecordStore store(file, *buffer, name, MessageBox);
  const ReceiveOperations operations{
      .ShowLinkEstablished = ShowLinkEstablished,
      .ShowByteCount = ShowByteCount,
      .StoreRecord = [&store](const DumpRecord& record) { return store.Store(record); },
      .FinishRecords = [&store] { return store.Finish(); },
      .CheckCancel = CheckCancel,
      .Waiting = KeepKeysForCancel,
  };
  const std::uint8_t port = ConfiguredPort();
  Transfer().IncompleteDumpFile = name;
  const LinkOutcome outcome = ReceiveDump(port, operations);
  if (outcome == LinkOutcome::Completed) Transfer().IncompleteDumpFile.clear();
  ShowLinkOutcome(outcome, LinkDirection::Upload);
  ReportLostDevice(port, outcome);
  ReportLineError(port);
  KeepOrDelete(file, outcome);
}

#include "transfer/upload_screen.h"

#include "link/incomplete_dump_file.h"
#include "link/transfer_port.h"
#include "screen/message_box.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "transfer/dump_file_messages.h"
#include "transfer/transfer_window.h"
#include "transfer/upload_transfer.h"

using namespace host::key_codes;

namespace {

constexpr TransferWindowTexts kUploadTexts = {
    .title = " Upload from Cash Register ",
    .keyLine = "             ~F10~ Begin upload                  ~Esc~ Cancel             ",
    .hint = "Save program and data from the cash register to the dump file",
    .instruction = "Initiate  ~996 . (X) TTL~  on the cash register.",
};

}  // namespace

void UploadScreen(const UploadJob& job) {
  // The header-only temporary that the dialog made goes on every way out that does not put it
  // in place (no port, Esc, the program ended meanwhile): the old dump file stays as it was.
  IncompleteDumpFile incomplete(job.path);
  if (!DetectConfiguredPort(MessageBox)) return;
  OpenTransferWindow(kUploadTexts, job.path);
  if (const std::unique_ptr<SerialPort> port = OpenConfiguredPort("upload", MessageBox)) {
    if (BeginOrCancel(HelpContext::StartUpload) == kKeyF10) {
      UploadTransfer(job, incomplete, *port);
    } else if (!incomplete.Remove()) {
      ShowDumpFileTrouble(incomplete.Trouble());
    }
    port->Close();
  }
  CloseWindow();
}

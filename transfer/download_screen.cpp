/*
 * Runs a download from port check to closed window: the port is detected before the window opens,
 * opened with the window already up, and handed to the transfer only after F10.
 */
#include "transfer/download_screen.h"

#include "link/transfer_port.h"
#include "screen/message_box.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "transfer/download_transfer.h"
#include "transfer/transfer_window.h"

using namespace host::key_codes;

namespace {

constexpr TransferWindowTexts kDownloadTexts = {
    .title = " Download to Cash Register ",
    .keyLine = "             ~F10~ Begin download                ~Esc~ Cancel             ",
    .hint = "Restore program and data to the cash register from the dump file",
    .instruction = "Initiate  ~998 . (X) TTL~  on the cash register.",
};

}  // namespace

void DownloadScreen(const DownloadJob& job) {
  if (!DetectConfiguredPort(MessageBox)) return;
  OpenTransferWindow(kDownloadTexts, job.path);
  // A port that fails to open skips the wait for a key, yet CloseWindow still runs.
  if (const std::unique_ptr<SerialPort> port = OpenConfiguredPort("download", MessageBox)) {
    if (BeginOrCancel(HelpContext::StartDownload) == kKeyF10) DownloadTransfer(job, *port);
    port->Close();
  }
  CloseWindow();
}

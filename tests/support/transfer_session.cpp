#include "tests/support/transfer_session.h"

#include <fstream>
#include <iterator>

#include "tests/support/kavella_session.h"

namespace e2e {

std::string NumberedRecord(int k) {
  std::string record(kRecordBytes, '\0');
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<char>((k * 131 + static_cast<int>(i) * 17) ^ (k >> 8));
  }
  return record;
}

std::string NumberedBody(int records) {
  std::string body;
  for (int k = 0; k < records; ++k) body += NumberedRecord(k);
  return body;
}

bool WriteNumberedDumpFile(const std::string& path, int records) {
  return WriteDumpFileWithBody(path, NumberedBody(records));
}

bool WriteDumpFileWithBody(const std::string& path, const std::string& body) {
  // Signature, version 266, then model, serial number, date and two note lines, each a length
  // byte and its capacity.
  std::string header(kDumpHeaderBytes, '\0');
  header.replace(0, 27, "\r\nKavella Data Dump File\r\n\x1a");
  header[27] = 0x0A;
  header[28] = 0x01;
  header.replace(29, 8,
                 "\x07"
                 "ER-3100");
  header.replace(40, 2,
                 "\x01"
                 "7");
  header.replace(51, 11,
                 "\x0a"
                 "01/02/2024");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = header + body;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool OpenTransferScreen(VtermHarness& terminal, Direction direction) {
  if (!terminal.WaitForText(kMainMenuHint)) return false;
  terminal.Type(direction == Direction::Upload ? "u" : "d");
  if (!terminal.WaitForText(kDialogKeys)) return false;
  terminal.Type(key::kF10);
  return terminal.WaitForText(direction == Direction::Upload ? kUploadTitle : kDownloadTitle);
}

void BeginTransfer(VtermHarness& terminal) { terminal.Type(key::kF10); }

namespace {

// The main menu's description of the Upload or Download item, on the status line.
constexpr std::string_view kMainMenuItem = "Transfer data from the";
// The download dialog's description of its list of dump files, on the status line.
constexpr std::string_view kDownloadListHint = "Select the required dump file for downloading.";

bool StatusLineHolds(const VtermHarness& terminal, std::string_view text) {
  return terminal.RowText(terminal.Rows()).find(text) != std::string::npos;
}

// The download dialog has the keys again: its key line, and its list's description on the
// status line, where a screen or a box over it puts its own.
bool DownloadDialogBack(const VtermHarness& terminal) {
  return terminal.ScreenContains(kDialogKeys) && StatusLineHolds(terminal, kDownloadListHint);
}

}  // namespace

bool UploadDialogBack(const VtermHarness& terminal) {
  return terminal.CursorVisible() && terminal.ScreenContains(kDialogKeys);
}

bool TransferScreenClosed(const VtermHarness& terminal) {
  return UploadDialogBack(terminal) || DownloadDialogBack(terminal) ||
         StatusLineHolds(terminal, kMainMenuItem);
}

bool QuitAfterTransfer(VtermHarness& terminal) {
  // The dialogs stay for further transfers. A box answered takes every key typed meanwhile, and
  // the transfer screen keeps them for its cancel check, so Esc waits for the state that reads
  // it.
  if (!terminal.WaitUntil([&] { return TransferScreenClosed(terminal); })) return false;
  if (terminal.ScreenContains(kDialogKeys)) {
    terminal.Type(key::kEsc);
    if (!terminal.WaitForText(kMainMenuItem)) return false;
  }
  terminal.Type(key::kEsc);
  if (!terminal.WaitForText(kQuitMenuAbout)) return false;
  terminal.Type("y");
  return true;
}

std::string_view DeviceListShown(VtermHarness& terminal) {
  constexpr std::string_view kBeginnings[] = {"Serial devices in /dev: ", "In /dev/serial/by-id: ",
                                              "No serial devices found: plug in the adapter"};
  std::string_view shown;
  terminal.WaitUntil([&] {
    for (const std::string_view beginning : kBeginnings) {
      if (terminal.ScreenContains(beginning)) shown = beginning;
    }
    return !shown.empty();
  });
  return shown;
}

}  // namespace e2e

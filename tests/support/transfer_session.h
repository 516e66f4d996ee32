// What the end-to-end tests of whole transfers share: dump files of numbered records written and
// read back byte for byte, and the way from the main menu to the upload or download screen.
#pragma once

#include <optional>
#include <string>

#include "tests/support/vterm_harness.h"

namespace e2e {

enum class Direction { Upload, Download };

inline constexpr std::size_t kDumpHeaderBytes = 144;
inline constexpr std::size_t kRecordBytes = 68;

// Record k (from 0) of a numbered dump file: 68 bytes that differ from record to record.
std::string NumberedRecord(int k);
// The body of a numbered dump file of `records` records: the records one after the other.
std::string NumberedBody(int records);
// Writes a dump file (a header the program accepts, then the numbered records); false on
// failure.
bool WriteNumberedDumpFile(const std::string& path, int records);
// The same with records of the test's own: `body` after the header.
bool WriteDumpFileWithBody(const std::string& path, const std::string& body);
// The whole file, or nullopt when there is none.
std::optional<std::string> FileBytes(const std::string& path);

// The screen titles and the main menu's hot keys.
inline constexpr std::string_view kUploadTitle = " Upload from Cash Register ";
inline constexpr std::string_view kDownloadTitle = " Download to Cash Register ";
// The dialogs' key line: an upload or download dialog is on the screen without a screen over it.
inline constexpr std::string_view kDialogKeys = "F10 OK";

// From the main menu: the hot key opens the dialog, F10 there opens the transfer screen (the
// upload dialog's default name, the download dialog's first file). False when a step did not
// show.
bool OpenTransferScreen(VtermHarness& terminal, Direction direction);
// F10 on the transfer screen: the exchange begins.
void BeginTransfer(VtermHarness& terminal);
// True once the transfer screen has closed and nothing stands over what follows: the upload
// dialog has the keys again (its key line, and the cursor in its field, which a screen or a box
// over it hides), or the download dialog does (its key line, and its list's description on the
// status line), or the main menu describes the item under its bar there.
bool TransferScreenClosed(const VtermHarness& terminal);
// The upload dialog has the keys again, as above.
bool UploadDialogBack(const VtermHarness& terminal);
// Once the transfer screen has closed: out of the dialog (where it is still open) and through
// the quit menu. False when a step did not show; the caller then checks WaitForExit.
bool QuitAfterTransfer(VtermHarness& terminal);

// The box after a missing device's cause names the serial devices this machine has, so only its
// beginning is known: waits for it and gives that beginning, empty when it did not show.
std::string_view DeviceListShown(VtermHarness& terminal);

}  // namespace e2e

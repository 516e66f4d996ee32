// The Upload information dialog, opened from the main menu: the user names the dump file and
// labels it; F10 creates the file with its information header and hands over to the upload.
// The dialog stays open for further uploads until Esc.
#pragma once

#include <cstdint>
#include <functional>

#include "controls/input_line.h"
#include "screen/windows.h"
#include "text/text.h"
#include "transfer/transfer_job.h"

void UploadDialog();
// The same dialog with another step in place of the upload screen after each file created.
void UploadDialogWith(const std::function<void(const UploadJob&)>& upload);

// The space line: "Space left on " + mount point + " " + free kilobytes + " Kilobytes", the
// mount point shortened so that the line keeps 40 columns.
std::string SpaceLeftText(const std::string& mountPoint, std::uint64_t freeBytes);
// Writes the space line of the dialog's window for the path field's directory (a message box
// when the system cannot tell, and a blank line).
void ShowSpaceLeft(const WindowInterior& window, const InputLine& pathField);
// Creates the temporary of the job's upload with its header written, asking first when a
// dump file of the job's name is there (Yes: the upload replaces it once complete); true when
// the temporary is there with its header. Every failure is reported in a message box; a
// header that cannot be written takes the temporary away again.
[[nodiscard]] bool CreateDumpFile(const UploadJob& job);

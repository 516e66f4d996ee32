// The Download dump-file selection, opened from the main menu.
#pragma once

#include <functional>

#include "transfer/transfer_job.h"

void DownloadDialog();
// The same dialog with another step in place of the download screen for each F10.
void DownloadDialogWith(const std::function<void(const DownloadJob&)>& download);

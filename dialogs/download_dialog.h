// The Download dump-file selection, opened from the main menu.
#pragma once

void DownloadDialog();

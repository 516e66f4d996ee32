// The Upload information dialog, opened from the main menu.
#pragma once

void UploadDialog();

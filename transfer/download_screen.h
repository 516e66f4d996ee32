// The download screen: checks and opens the configured port, asks the user to start the job on
// the cash register, and sends it the dump file that the download selection picked.
#pragma once

#include "transfer/transfer_job.h"

void DownloadScreen(const DownloadJob& job);

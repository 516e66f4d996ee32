// The download's transfer, run from the download screen on F10 with the configured port open:
// opens the job's dump file read-only, checks its signature before anything
// is sent, sends its records to the cash register and shows how the exchange ended. The file
// is never changed.
#pragma once

#include "transfer/transfer_job.h"

void DownloadTransfer(const DownloadJob& job);

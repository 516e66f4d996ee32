// The download's transfer, run from the download screen on F10 on the port it opened:
// opens the job's dump file read-only, checks its signature before anything
// is sent, sends its records to the cash register and shows how the exchange ended. The file
// is never changed.
#pragma once

#include "serial/serial_port.h"
#include "transfer/transfer_job.h"

void DownloadTransfer(const DownloadJob& job, SerialPort& port);

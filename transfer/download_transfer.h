// The download's transfer, run from the download screen on F10 with the configured port open:
// opens the dump file named by DumpFileName read-only, checks its signature before anything
// is sent, sends its records to the cash register and shows how the exchange ended. The file
// is never changed.
#pragma once

void DownloadTransfer();

// The upload itself, once the user has started the job on the cash register and pressed F10:
// receives the register's blocks into the dump file after its header, shows the progress and
// the outcome, and offers to delete a file that did not come in whole.
#pragma once

#include "link/incomplete_dump_file.h"
#include "transfer/transfer_job.h"

// Runs on the configured port, which the upload screen has opened and set up, and on the
// job's dump file, which `incomplete` removes unless the upload keeps it: a file that could
// not be opened or read stays as it is, a complete one stays, and the user decides for the rest.
void UploadTransfer(const UploadJob& job, IncompleteDumpFile& incomplete);

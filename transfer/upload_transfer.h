// The upload itself, once the user has started the job on the cash register and pressed F10:
// receives the register's blocks into the dump file after its header, shows the progress and
// the outcome, and offers to delete a file that did not come in whole.
#pragma once

#include "link/incomplete_dump_file.h"
#include "serial/serial_port.h"
#include "transfer/transfer_job.h"

// Runs on the port, which the upload screen has opened and set up, and on the
// temporary that `incomplete` holds for the job's dump file: a complete upload is put in the
// dump file's place, the user decides for an incomplete one, and on every other way out
// (the temporary cannot be opened or read) the old dump file stays as it was.
void UploadTransfer(const UploadJob& job, IncompleteDumpFile& incomplete, SerialPort& port);

// The upload screen: checks and opens the configured port, asks the user to start the job on
// the cash register, and receives its program and data into the dump file that the upload
// information dialog created with the job's header.
#pragma once

#include "transfer/transfer_job.h"

void UploadScreen(const UploadJob& job);

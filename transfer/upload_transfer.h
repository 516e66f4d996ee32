// The upload itself, once the user has started the job on the cash register and pressed F10:
// receives the register's blocks into the dump file after its header, shows the progress and
// the outcome, and offers to delete a file that did not come in whole.
#pragma once

// Runs on the configured port, which the upload screen has opened and set up, and on the
// dump file that DumpFileName names.
void UploadTransfer();

// The upload screen: checks and opens the configured port, asks the user to start the job on
// the cash register, and receives its program and data into the dump file that the upload
// information dialog created (DumpFileName).
#pragma once

void UploadScreen();

// What went wrong with a dump file in a transfer: the step that failed, the name the user gave
// and the system's reason as its error number. Nothing here is worded: the full screen makes
// a message box of it, the shell a line with the whole name and the system's reason.
#pragma once

#include <string>

enum class DumpFileStep {
  Create,        // making the file (an upload's temporary)
  WriteHeader,   // writing its information header
  Open,          // opening an existing one
  Position,      // placing it at its first record
  ReadHeader,    // reading its information header
  WriteRecords,  // writing a record, or waiting until the records are on the disk
  ReadRecords,   // reading its records
  PutInPlace,    // renaming a complete upload over the file it replaces
  Remove,        // removing an upload that did not complete
};

struct DumpFileTrouble {
  DumpFileStep step = DumpFileStep::Open;
  // As the user gave it; for Remove the temporary's name, the file that was left.
  std::string path;
  // The system's error number; 0 where it gave none (a read that brought too few bytes).
  int error = 0;

  friend bool operator==(const DumpFileTrouble&, const DumpFileTrouble&) = default;
};

// The exit statuses of the commands that run without the full screen, one for each kind of
// ending, so that a script can tell them apart. diff and info keep to what cmp and diff do: 1
// for a difference or a damaged file, 2 for trouble.
#pragma once

enum class ExitStatus : int {
  Success = 0,
  Differ = 1,          // diff: the records differ; info: a file has something wrong with it
  BadCommandLine = 2,  // also diff's and info's trouble: a file that cannot be read
  FileTrouble = 3,     // the dump file exists, cannot be opened, read or written, or is damaged
  PortTrouble = 4,     // the port is not there, cannot be opened, or its device went away
  TimedOut = 5,        // the register did not answer within the time allowed
  TooManyErrors = 6,   // too many retries or bad blocks
  Cancelled = 7,       // Ctrl-C, SIGTERM or SIGHUP
  LineTrouble = 8,     // the line or the register answered wrongly, and the cause was told
};

constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

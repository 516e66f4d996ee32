// "kavella diff [--all] A B": the records of B that differ from those of A, with the offsets
// and bytes that changed (the first 20 of a record unless --all), the records only in one of
// them, and the headers' differences apart. Exit status 0 when the records are the same, 1
// when they differ, 2 for a bad command line or a file that cannot be compared, as cmp does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/files.h"
#include "shell/dump_file_contents.h"
#include "shell/shell_command.h"

int RunDiff(CommandArguments arguments);

// The changed bytes shown of one record without --all.
constexpr std::size_t kChangesShown = 20;

// One of the files diff compares: its name as given, what was read of it (a header with the
// dump file's signature), and the file open at its first record.
struct DiffFile {
  const std::string& name;
  const DumpFileContents& contents;
  host::File& file;
};

enum class DiffEnd { Same, Differ, CannotReadBefore, CannotReadAfter, CannotWrite };

// Takes the next piece of what diff prints; false when it could not be written.
using DiffOutput = std::function<bool(std::string_view)>;

// Compares the two files and prints what diff prints through output as it is found, in
// pieces of some tens of kilobytes, so that a long list of changes is never held whole;
// nothing is printed for files that are the same. A read error ends the list where it was.
[[nodiscard]] DiffEnd WriteDiff(const DiffFile& before, const DiffFile& after, bool all,
                                const DiffOutput& output);

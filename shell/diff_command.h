// "kavella diff [--all] A B": the records of B that differ from those of A, with the offsets
// and bytes that changed (the first 20 of a record unless --all), the records only in one of
// them, and the headers' differences apart. Exit status 0 when the records are the same, 1
// when they differ, 2 for a bad command line or a file that cannot be compared, as cmp does.
#pragma once

#include <cstddef>
#include <string>

#include "shell/dump_comparison.h"
#include "shell/shell_command.h"

int RunDiff(CommandArguments arguments);

// The changed bytes shown of one record without --all.
constexpr std::size_t kChangesShown = 20;

// The comparison as diff prints it; nothing when the files are the same.
std::string DiffText(const DumpComparison& comparison, const std::string& nameBefore,
                     const std::string& nameAfter, bool all);

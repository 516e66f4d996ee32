// What is wrong with a dump file, in the words the download dialog uses for it: a header too
// short to read, a signature that is not a dump file's, another version, and, in the same
// style, the name of an upload's temporary (an upload that never ended) and bytes after the
// last whole record (which a download does not send).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/dump_file_contents.h"

// Nothing for a sound file. A corrupted header's version is not looked at, as the dialog does.
std::vector<std::string> DumpFileProblems(const std::string& name,
                                          const DumpFileContents& contents);

// What is wrong with the header read from the named file (none when it was too short or could
// not be read); nothing for a sound one.
std::optional<std::string> HeaderProblem(const std::string& name,
                                         const std::optional<DumpHeader>& header);

std::string PartialRecordProblem(const std::string& name, std::size_t bytes);

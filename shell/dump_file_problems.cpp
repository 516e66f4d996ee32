#include "shell/dump_file_problems.h"

#include "link/incomplete_dump_file.h"

std::vector<std::string> DumpFileProblems(const std::string& name,
                                          const DumpFileContents& contents) {
  std::vector<std::string> problems;
  // The temporary of an upload that never ended (killed, or the power failed): it may end on a
  // whole record and still lack the rest of the register's data.
  if (IsDumpFileTemporaryName(name)) problems.push_back(name + " is an incomplete upload");
  if (std::optional<std::string> problem = HeaderProblem(name, contents.header)) {
    problems.push_back(std::move(*problem));
  }
  if (contents.partialBytes != 0) {
    problems.push_back(PartialRecordProblem(name, contents.partialBytes));
  }
  return problems;
}

std::optional<std::string> HeaderProblem(const std::string& name,
                                         const std::optional<DumpHeader>& header) {
  // Must come before the switch, which needs a header to check; this message does not name the
  // file.
  if (!header) return "Error reading dump file information header";
  switch (CheckDumpHeader(*header)) {
    case DumpHeaderCheck::Corrupted:
      return name + " is corrupted";
    case DumpHeaderCheck::IncorrectVersion:
      return name + " is incorrect version";
    case DumpHeaderCheck::Valid:
      // Leaves the switch for the empty result below.
      break;
  }
  return std::nullopt;
}

std::string PartialRecordProblem(const std::string& name, std::size_t bytes) {
  return name + " ends in a partial record of " + std::to_string(bytes) +
         (bytes == 1 ? " byte" : " bytes");
}

#include "shell/dump_file_problems.h"

std::vector<std::string> DumpFileProblems(const std::string& name,
                                          const DumpFileContents& contents) {
  if (!contents.header) return {"Error reading dump file information header"};
  std::vector<std::string> problems;
  switch (CheckDumpHeader(*contents.header)) {
    case DumpHeaderCheck::Corrupted:
      problems.push_back(name + " is corrupted");
      break;
    case DumpHeaderCheck::IncorrectVersion:
      problems.push_back(name + " is incorrect version");
      break;
    case DumpHeaderCheck::Valid:
      break;
  }
  if (contents.partialBytes != 0) {
    problems.push_back(PartialRecordProblem(name, contents.partialBytes));
  }
  return problems;
}

std::string PartialRecordProblem(const std::string& name, std::size_t bytes) {
  return name + " ends in a partial record of " + std::to_string(bytes) +
         (bytes == 1 ? " byte" : " bytes");
}

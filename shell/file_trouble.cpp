#include "shell/file_trouble.h"

#include <cstring>

namespace {

struct StepWords {
  DumpFileStep step;
  const char* text;  // before the name
};

const StepWords kStepWords[] = {
    {DumpFileStep::Create, "cannot create "},
    {DumpFileStep::WriteHeader, "cannot write the information header to "},
    {DumpFileStep::Open, "cannot open "},
    {DumpFileStep::Position, "cannot read "},
    {DumpFileStep::ReadHeader, "cannot read "},
    {DumpFileStep::WriteRecords, "cannot write to "},
    {DumpFileStep::ReadRecords, "cannot read "},
    {DumpFileStep::PutInPlace, "cannot put the upload in place as "},
    {DumpFileStep::Remove, "cannot remove the incomplete upload "},
};

}  // namespace

std::string FileTroubleText(const DumpFileTrouble& trouble) {
  std::string text;
  for (const StepWords& entry : kStepWords) {
    if (entry.step == trouble.step) text = entry.text;
  }
  text += trouble.path;
  if (trouble.error != 0) {
    text += ": ";
    text += std::strerror(trouble.error);
  }
  return text;
}

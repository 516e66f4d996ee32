/*
 * Turns the failed step on a dump file into one line of text through a table, which also sets how
 * much of the name may follow the words.
 */
#include "transfer/dump_file_messages.h"

#include <cstdint>

#include "screen/message_box.h"
#include "terminal/utf8.h"

namespace {

struct TroubleMessage {
  DumpFileStep step;
  const char* text;
  std::uint16_t nameWidth;  // 0: the text names no file
};

// Text and longest name together come to 60 or 61 characters: "Error opening " takes 14 and leaves
// 46, so a reworded text needs a new width.
const TroubleMessage kTroubleMessages[] = {
    {DumpFileStep::Create, "Error creating file ", 40},
    {DumpFileStep::WriteHeader, "Error writing information header", 0},
    {DumpFileStep::Open, "Error opening ", 46},
    {DumpFileStep::Position, "Error reading ", 46},
    {DumpFileStep::ReadHeader, "Error reading ", 46},
    {DumpFileStep::WriteRecords, "Error writing to ", 44},
    {DumpFileStep::ReadRecords, "Error reading from ", 42},
    // The new file could not take the old one's place: as a write of it that failed.
    {DumpFileStep::PutInPlace, "Error writing to ", 44},
    {DumpFileStep::Remove, "Error deleting unused dumpfile header", 0},
};

}  // namespace

std::string DumpFileTroubleMessage(const DumpFileTrouble& trouble) {
  for (const TroubleMessage& entry : kTroubleMessages) {
    if (entry.step != trouble.step) continue;
    if (entry.nameWidth == 0) return entry.text;
    // Converted before it is cut, so that the width counts characters as the screen shows them.
    return entry.text + ShortenText(terminal::NameForScreen(trouble.path), entry.nameWidth);
  }
  return {};
}

void ShowDumpFileTrouble(const std::optional<DumpFileTrouble>& trouble) {
  if (trouble) MessageBox(DumpFileTroubleMessage(*trouble));
}

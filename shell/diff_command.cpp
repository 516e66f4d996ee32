#include "shell/diff_command.h"

#include <algorithm>

#include "shell/complaint.h"
#include "shell/dump_file_problems.h"
#include "shell/exit_status.h"
#include "shell/file_command_line.h"
#include "shell/json_string.h"
#include "shell/standard_output.h"

namespace {

void AppendHex(std::string& text, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0xF];
}

void AppendRecord(std::string& text, const RecordChange& change, bool all) {
  // People count records from 1, as the register and the screens count what was sent.
  text += "record " + std::to_string(change.record + 1) + ":\n";
  const std::size_t shown =
      all ? change.bytes.size() : std::min(change.bytes.size(), kChangesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const ByteChange& byte = change.bytes[i];
    // Built in place: a file whose every byte changed has a line for each of them with --all.
    text += "  offset 0x";
    AppendHex(text, byte.offset);
    text += ": ";
    AppendHex(text, byte.before);
    text += " -> ";
    AppendHex(text, byte.after);
    text += '\n';
  }
  if (shown < change.bytes.size()) {
    text += "  ... and " + std::to_string(change.bytes.size() - shown) + " more\n";
  }
}

// The records from first up to end, counted from 0, as people number them.
std::string RecordRange(std::uint64_t first, std::uint64_t end) {
  if (end - first == 1) return "record " + std::to_string(first + 1);
  return "records " + std::to_string(first + 1) + "-" + std::to_string(end);
}

// A file diff cannot compare: trouble, and the complaint that names it. The version is not
// looked at: records of another version still compare, and the headers show it.
bool Comparable(const std::string& name, DumpFileRead read, const DumpFileContents& contents) {
  if (read != DumpFileRead::Read) {
    Complain(DumpFileReadTrouble(read, name, contents.error));
    return false;
  }
  if (!contents.header) {
    Complain(name + ": Error reading dump file information header");
    return false;
  }
  if (!HasDumpSignature(*contents.header)) {
    Complain(name + " is corrupted");
    return false;
  }
  if (contents.partialBytes != 0) {
    Complain(PartialRecordProblem(name, contents.partialBytes) + ", which is not compared");
  }
  return true;
}

}  // namespace

std::string DiffText(const DumpComparison& comparison, const std::string& nameBefore,
                     const std::string& nameAfter, bool all) {
  std::string text;
  if (!comparison.header.empty()) text += "headers:\n";
  for (const HeaderChange& change : comparison.header) {
    text += "  " + change.field + ": " + JsonString(change.before) + " -> " +
            JsonString(change.after) + "\n";
  }
  for (const RecordChange& change : comparison.records) AppendRecord(text, change, all);
  const std::uint64_t before = comparison.recordsBefore;
  const std::uint64_t after = comparison.recordsAfter;
  if (before > after) text += "only in " + nameBefore + ": " + RecordRange(after, before) + "\n";
  if (after > before) text += "only in " + nameAfter + ": " + RecordRange(before, after) + "\n";
  return text;
}

int RunDiff(CommandArguments arguments) {
  const std::optional<FileCommandLine> line = ReadFileCommandLine("diff", arguments, "--all");
  if (!line) return ExitCode(ExitStatus::BadCommandLine);
  if (line->files.size() != 2) {
    Complain("diff: two dump files to compare (kavella diff [--all] A B)");
    return ExitCode(ExitStatus::BadCommandLine);
  }
  const std::string& nameBefore = line->files[0];
  const std::string& nameAfter = line->files[1];
  DumpFileContents before;
  DumpFileContents after;
  const DumpFileRead readBefore = ReadDumpFileContents(nameBefore, true, before);
  const DumpFileRead readAfter = ReadDumpFileContents(nameAfter, true, after);
  // Both are told, so that one run names every file in the way.
  const bool comparableBefore = Comparable(nameBefore, readBefore, before);
  const bool comparableAfter = Comparable(nameAfter, readAfter, after);
  if (!comparableBefore || !comparableAfter) return ExitCode(ExitStatus::BadCommandLine);
  const DumpComparison comparison = CompareDumps(before, after);
  if (!WriteStandardOutput(DiffText(comparison, nameBefore, nameAfter, line->switched))) {
    return ExitCode(ExitStatus::BadCommandLine);
  }
  return ExitCode(comparison.RecordsDiffer() ? ExitStatus::Differ : ExitStatus::Success);
}

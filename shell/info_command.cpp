/*
 * Reports on dump files one after the other, as text or JSON. RunInfo reads each file named, asks
 * DumpFileProblems whether it is damaged, and lets InfoText or InfoJson build the whole report as
 * one string, which is then written in a single call. Both builders take the same contents and go
 * through HeaderFields for the header, so the two forms show the same values under different
 * names. A file that cannot be read gets a complaint and the loop goes on, while a failed write
 * ends the command.
 */
#include "shell/info_command.h"

#include "shell/complaint.h"
#include "shell/dump_file_problems.h"
#include "shell/exit_status.h"
#include "shell/file_command_line.h"
#include "shell/header_fields.h"
#include "shell/json_string.h"
#include "shell/standard_output.h"

std::string InfoText(const std::string& name, const DumpFileContents& contents) {
  std::string text = name + ":\n";
  const auto line = [&text](std::string_view label, const std::string& value) {
    text += "  " + std::string(label) + ":" + (value.empty() ? "" : " " + value) + "\n";
  };
  if (contents.header) {
    for (const HeaderField& field : HeaderFields(*contents.header)) line(field.name, field.text);
    line("version", std::to_string(DumpVersion(*contents.header)));
  }
  line("records", std::to_string(contents.recordCount));
  line("size", std::to_string(contents.size) + " bytes");
  const std::vector<std::string> problems = DumpFileProblems(name, contents);
  if (problems.empty()) line("problems", "none");
  for (const std::string& problem : problems) line("problem", problem);
  return text;
}

std::string InfoJson(const std::string& name, const DumpFileContents& contents) {
  std::string json = "{\"file\":" + JsonString(name);
  const auto member = [&json](std::string_view key, const std::string& value) {
    json += ",\"" + std::string(key) + "\":" + value;
  };
  if (contents.header) {
    for (const HeaderField& field : HeaderFields(*contents.header)) {
      member(field.jsonName, JsonString(field.text));
    }
    member("version", std::to_string(DumpVersion(*contents.header)));
  } else {
    // Without a header the same keys still appear, as null, so that a script finds one shape in
    // each object. The names have to match the jsonName values of HeaderFields.
    for (const std::string_view key : {"model", "serialNumber", "date", "notes1", "notes2"}) {
      member(key, "null");
    }
    member("version", "null");
  }
  member("records", std::to_string(contents.recordCount));
  member("size", std::to_string(contents.size));
  std::string problems;
  for (const std::string& problem : DumpFileProblems(name, contents)) {
    problems += (problems.empty() ? "" : ",") + JsonString(problem);
  }
  member("problems", "[" + problems + "]");
  return json + "}\n";
}

int RunInfo(CommandArguments arguments) {
  const std::optional<FileCommandLine> line = ReadFileCommandLine("info", arguments, "--json");
  if (!line) return ExitCode(ExitStatus::BadCommandLine);
  if (line->files.empty()) {
    Complain("info: no dump file named (kavella info [--json] FILE...)");
    return ExitCode(ExitStatus::BadCommandLine);
  }
  bool damaged = false;
  bool trouble = false;
  bool first = true;
  for (const std::string& name : line->files) {
    DumpFileContents contents;
    const DumpFileRead read = ReadDumpFileContents(name, contents);
    if (read != DumpFileRead::Read) {
      Complain(DumpFileReadTrouble(read, name, contents.error));
      trouble = true;
      continue;
    }
    damaged = damaged || !DumpFileProblems(name, contents).empty();
    // People's reports stand a blank line apart; a script's objects one to a line.
    const std::string report =
        line->switched ? InfoJson(name, contents) : (first ? "" : "\n") + InfoText(name, contents);
    // Set after a report is built, not per file named: when the first file cannot be read, the
    // second one's report still starts without a blank line.
    first = false;
    if (!WriteStandardOutput(report)) return ExitCode(ExitStatus::BadCommandLine);
  }
  // Trouble outranks damage: with one damaged and one unreadable file the status is 2, not 1.
  if (trouble) return ExitCode(ExitStatus::BadCommandLine);
  return ExitCode(damaged ? ExitStatus::Differ : ExitStatus::Success);
}

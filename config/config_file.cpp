#include "config/config_file.h"

#include <optional>

#include "config/config_record.h"
#include "config/config_state.h"
#include "host/config_home.h"
#include "host/files.h"
#include "terminal/utf8.h"
#include "text/text.h"

namespace {

// The record the file holds; none when it cannot be read, and then missing tells whether
// there is no file at all, which is no error to report.
struct ReadRecordResult {
  std::optional<ConfigRecord> record;
  bool missing = false;
};

ReadRecordResult ReadRecord(const std::string& name) {
  host::OpenError error = host::OpenError::None;
  host::File file = host::File::OpenRead(name, &error);
  if (!file.IsOpen())
    return {.record = std::nullopt, .missing = error == host::OpenError::NotFound};
  ConfigRecord record;
  const long long got = file.Read(&record, sizeof record);
  const bool closed = file.Close();
  if (got != static_cast<long long>(sizeof record) || !closed) return {};
  return {.record = record};
}

bool WriteRecord(const std::string& name, const ConfigRecord& record) {
  // Written beside the file and renamed over it, so that a full disk or a failed write never
  // destroys a good configuration file. A name that is a link keeps it: the file it points at
  // is the one replaced.
  const std::string target = host::FollowLinks(name);
  const std::string temporary = target + ".NEW";
  host::File file = host::File::Create(temporary);
  if (!file.IsOpen()) return false;
  const bool written = file.Write(&record, sizeof record) && file.Sync();
  const bool closed = file.Close();
  if (!written || !closed || !host::RenameFile(temporary, target)) {
    // The save is reported as failed either way; a leftover temporary harms nothing.
    static_cast<void>(host::EraseFile(temporary));
    return false;
  }
  // The new file is in place either way; only the rename's own durability is left to wait for.
  static_cast<void>(host::SyncFolderOf(target));
  return true;
}

std::string ConfigFileIn(const std::string& directory) { return directory + "KAVELLA" + ".CFG"; }

// The directory of the configuration's home, with a trailing "/" (the rules in the header).
std::string ConfigDirectory() {
  const std::string program = host::ProgramDirectory();
  if (host::NameExists(ConfigFileIn(program)) || !host::ProgramInstalled()) {
    return program;
  }
  const std::string home = host::ConfigHomeDirectory();
  return home.empty() ? program : home;
}

}  // namespace

std::string ConfigFileName() { return ConfigFileIn(ConfigDirectory()); }

void LoadConfiguration(const ConfigTell& tell) {
  const ReadRecordResult read = ReadRecord(ConfigFileName());
  if (!read.record) {
    if (!read.missing) tell("Error loading configuration from disk");
    return;
  }
  if (RecordCheckByte(*read.record) != read.record->checkByte) {
    tell("Configuration file is corrupted");
    return;
  }
  Configuration() = *read.record;
}

void SaveConfiguration(const ConfigTell& tell) {
  const std::string directory = ConfigDirectory();
  const std::string name = ConfigFileIn(directory);
  ConfigRecord& record = Configuration();
  record.checkByte = RecordCheckByte(record);
  // The user's configuration folder may not be there yet; the program's directory always is.
  const bool placed = directory == host::ProgramDirectory() || host::MakeDirectories(directory);
  if (!placed || !WriteRecord(name, record)) {
    tell("Error saving configuration to disk");
    return;
  }
  // The directory is shown as it is: on this host an upper-cased path would name another one.
  tell("Configuration saved to " + ShortenText(terminal::NameForScreen(directory), 26) + "KAVELLA" +
       ".CFG");
}

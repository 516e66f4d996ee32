#include "config/config_file.h"

#include "config/config_record.h"
#include "config/config_state.h"
#include "host/config_home.h"
#include "host/files.h"
#include "host/utf8.h"
#include "text/text.h"

namespace {

bool ReadRecord(const std::string& name, ConfigRecord& record, bool& missing) {
  host::OpenError error = host::OpenError::None;
  host::File file = host::File::OpenRead(name, &error);
  missing = error == host::OpenError::NotFound;
  if (!file.IsOpen()) return false;
  const long long got = file.Read(&record, sizeof record);
  const bool closed = file.Close();
  return got == static_cast<long long>(sizeof record) && closed;
}

bool WriteRecord(const std::string& name, const ConfigRecord& record) {
  // Written beside the file and renamed over it, so that a full disk or a failed write never
  // destroys a good configuration file.
  const std::string temporary = name + ".NEW";
  host::File file = host::File::Create(temporary);
  if (!file.IsOpen()) return false;
  const bool written = file.Write(&record, sizeof record);
  const bool closed = file.Close();
  if (!written || !closed || !host::RenameFile(temporary, name)) {
    // The save is reported as failed either way; a leftover temporary harms nothing.
    static_cast<void>(host::EraseFile(temporary));
    return false;
  }
  return true;
}

std::string ConfigFileIn(const std::string& directory) { return directory + "KAVELLA" + ".CFG"; }

// The directory of the configuration's home, with a trailing "/" (the rules in the header).
std::string ConfigDirectory() {
  const std::string program = host::ProgramDirectory();
  if (host::NameExists(ConfigFileIn(program)) || host::ProgramDirectoryWritable()) {
    return program;
  }
  const std::string home = host::ConfigHomeDirectory();
  return home.empty() ? program : home;
}

}  // namespace

std::string ConfigFileName() { return ConfigFileIn(ConfigDirectory()); }

void LoadConfiguration(const ConfigTell& tell) {
  ConfigRecord record;
  bool missing = false;
  if (!ReadRecord(ConfigFileName(), record, missing)) {
    if (!missing) tell("Error loading configuration from disk");
    return;
  }
  if (RecordCheckByte(record) != record.checkByte) {
    tell("Configuration file is corrupted");
    return;
  }
  Configuration() = record;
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
  tell("Configuration saved to " + ShortenText(host::NameForScreen(directory), 26) + "KAVELLA" +
       ".CFG");
}

// Loading the configuration file from any bytes, and the Setup dialog showing what was
// loaded. Findings: a sanitizer's report, a file taken that does not start with a record and
// its check byte (what follows is not read), a sound file not taken, a loaded line that
// translates outside the ranges the driver takes, and Esc in the dialog changing anything.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/line_settings.h"
#include "dialogs/setup_dialog.h"
#include "fuzz/fuzz_machine.h"
#include "host/files.h"
#include "host/key_codes.h"
#include "screen/message_box.h"

namespace {

// A directory of this run's own, emptied when the run ends (kept on the heap for that).
const std::filesystem::path& Directory() {
  static const std::filesystem::path* const directory = [] {
    auto* made = new std::filesystem::path(
        std::filesystem::temp_directory_path() /
        ("kavella-fuzz-config-" + std::to_string(std::random_device{}())));
    std::filesystem::create_directories(*made);
    std::atexit([] { std::filesystem::remove_all(Directory()); });
    return made;
  }();
  return *directory;
}

bool SameBytes(const ConfigRecord& record, const void* bytes) {
  return std::memcmp(&record, bytes, sizeof record) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzMachine machine(
      [](const host::TextMemory&) -> host::KeyCode { return host::key_codes::kKeyEsc; });
  host::OverrideProgramDirectory(Directory().string() + "/");
  {
    std::ofstream file(ConfigFileName(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  LoadConfiguration(MessageBox);

  ConfigRecord fromFile{};
  std::memcpy(&fromFile, data, std::min(size, sizeof fromFile));
  // Bytes after the record are not read.
  const bool sound = size >= sizeof fromFile && RecordCheckByte(fromFile) == fromFile.checkByte;
  const ConfigRecord defaults = DefaultConfigRecord();
  if (sound && !SameBytes(Configuration(), data)) fuzz::Fail("a sound file was not taken");
  if (!sound && !SameBytes(Configuration(), &defaults)) fuzz::Fail("a damaged file was taken");

  const ConfiguredLine configured = TranslateLineSettings(Configuration());
  const host::LineSettings& line = configured.line;
  const bool inRange = configured.port >= 1 && configured.port <= 4 &&
                       (line.baud == 9600 || line.baud == 4800 || line.baud == 2400 ||
                        line.baud == 1200 || line.baud == 600) &&
                       (line.dataBits == 7 || line.dataBits == 8) &&
                       (line.parity == host::Parity::None || line.parity == host::Parity::Odd ||
                        line.parity == host::Parity::Even) &&
                       (line.stopBits == 1 || line.stopBits == 2);
  if (!inRange) fuzz::Fail("the loaded line translates out of range");
  // The dialog's fields look for keys every millisecond; Esc leaves it unchanged.
  for (std::uint64_t at : {10, 20, 30}) machine.terminal.TypeAt(at, {host::key_codes::kKeyEsc});
  SetupDialog();
  if (!SameBytes(Configuration(), sound ? data : static_cast<const void*>(&defaults))) {
    fuzz::Fail("Esc in the Setup dialog changed the configuration");
  }
  return 0;
}

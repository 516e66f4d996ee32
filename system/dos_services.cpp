/*
 * Puts the start-up checks and small system services on the host layer and the C library; the
 * version check writes its refusal through the flushed output routine before it halts.
 */
#include "system/dos_services.h"

#include <array>
#include <cstdio>
#include <optional>

#include "host/command_line.h"
#include "host/dos_version.h"
#include "host/files.h"
#include "host/run_time.h"

void CheckDosVersion() {
  const std::optional<host::DosVersion> version = host::DosVersionInPlace();
  // A major above 3 passes whatever its minor: 4.0 returns here, 3.20 goes on to the refusal.
  if (!version || version->major > 3 || (version->major == 3 && version->minor >= 30)) return;
  WriteStdout("\r\n\xFE Sorry, you need DOS 3.30 or later.\r\n");
  host::Halt(1);
}

bool OptionGiven(const ShortString& option) {
  // The command tail alone is raised to upper case, so option must come in upper case to match.
  return FindText(option, UpperCase(host::CommandTail())) != 0;
}

void WriteStdout(const ShortString& text) {
  // Flushed at once: the program may end right after, without the C library's flush at exit.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool FileExists(const ShortString& name) { return host::IsRegularFile(name); }

void SetPrintScreenLock(bool) {}

void DisableDosBreak() {}

bool IsDosDeviceName(const ShortString& name) {
  static constexpr std::array<const char*, 12> kDeviceNames = {
      "CON", "NUL", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
  if (name.size() < 3 || name.size() > 6) return false;
  ShortString upper = UpperCase(name);
  // One colon goes: "con:" matches as "CON", "CON::" does not.
  if (upper.back() == ':') upper.pop_back();
  for (const char* device : kDeviceNames) {
    if (upper == device) return true;
  }
  return false;
}

/*
 * Answers questions about options, files and reserved names by plain text tests and one host call.
 */
#include "system/dos_services.h"

#include <array>

#include "host/command_line.h"
#include "host/files.h"

bool OptionGiven(const std::string& option) {
  // Only the tail is raised to capitals here, so callers pass option in capitals.
  return FindText(option, UpperCase(host::CommandTail())) != 0;
}

bool FileExists(const std::string& name) { return host::IsRegularFile(name); }

bool IsDosDeviceName(const std::string& name) {
  static constexpr std::array<const char*, 12> kDeviceNames = {
      "CON", "NUL", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
  if (name.size() < 3 || name.size() > 6) return false;
  std::string upper = UpperCase(name);
  // "com1:" is compared as "COM1"; a second colon would stay and match nothing.
  if (upper.back() == ':') upper.pop_back();
  for (const char* device : kDeviceNames) {
    if (upper == device) return true;
  }
  return false;
}

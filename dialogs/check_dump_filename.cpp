#include "dialogs/check_dump_filename.h"

#include "screen/message_box.h"
#include "system/dos_services.h"

std::string CheckDumpFilename(const std::string& name) {
  if (name.find_first_not_of(' ') == std::string::npos) {
    MessageBox("Invalid dump filename, the filename is empty");
  } else if (IsDosDeviceName(name)) {
    MessageBox("Invalid dump filename, \"" + name + "\" is a device name reserved by DOS");
  } else {
    return name;
  }
  return kDefaultDumpFilename;
}

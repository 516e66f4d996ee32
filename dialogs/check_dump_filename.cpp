/*
 * Replaces an unusable dump filename with the default after telling the user why; an accepted name
 * is returned unchanged, with any surrounding blanks.
 */
#include "dialogs/check_dump_filename.h"

#include "screen/message_box.h"
#include "system/dos_services.h"

ShortString CheckDumpFilename(const ShortString& name) {
  if (name.find_first_not_of(' ') == ShortString::npos) {
    MessageBox("Invalid dump filename, the filename is empty");
  } else if (IsDosDeviceName(name)) {
    MessageBox("Invalid dump filename, \"" + name + "\" is a device name reserved by DOS");
  } else {
    return name;
  }
  return kDefaultDumpFilename;
}

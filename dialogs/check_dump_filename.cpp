#include "dialogs/check_dump_filename.h"

#include "screen/dos_services.h"
#include "screen/message_box.h"

ShortString CheckDumpFilename(const ShortString& name) {
  if (!IsDosDeviceName(name)) return name;
  MessageBox("Invalid dump filename, \"" + name + "\" is a device name reserved by DOS");
  return kDefaultDumpFilename;
}

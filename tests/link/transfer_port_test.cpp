// The message that follows a port's own error: it names the device and the cause, and tells
// what to do, all within the 66 characters of a message box, however long the device's name;
// on a line of its own, whole.
#include "link/transfer_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::PortTrouble;

// A serial adapter by its stable name: longer than any message leaves room for.
constexpr const char* kLongPath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
// Counted in bytes, because the loops below compare it with std::string::size(). In the cases held
// to this width each expected text is plain ASCII, so bytes and characters agree there.
constexpr std::size_t kBoxWidth = 66;

// One call of PortTroubleText and the exact text it must return. The cases use designated
// initialisers, which must follow the order of declaration here, so moving a member means
// reordering the cases too.
struct TroubleCase {
  PortTrouble trouble;
  // Cases that leave the port out mean port 1, which is why their advice, where it names a
  // variable, says KAVELLA_COM1. The number shows up in the text only in advice that names the
  // variable.
  std::uint8_t port = 1;
  const char* device;
  // The naming picks the advice, not the cause. For a missing /dev/ttyUSB0 on port 1,
  // PortsOwnDevice gives "use --port or set KAVELLA_COM1", while PortVariable gives "check
  // KAVELLA_COM1 or use --port".
  DeviceNaming naming = DeviceNaming::PortsOwnDevice;
  const char* text;
};

// The expected texts sit on the edges of the 66. Missing with the whole advice takes 47
// characters, so a 19-character name just fits and a 20-character one gets the brief advice, which
// takes 35. That leaves 31 for a name: the long path becomes its first 14 characters, three dots
// and its last 14. When the kept characters are odd in number the front gets the extra one:
// NoSerialPort leaves 30, so 14 and 13. Changing any wording moves these limits, and the names
// chosen to meet them must change with it.
TEST(PortTroubleTextTest, NamesTheDeviceTheCauseAndWhatToDoWithinTheBox) {
  const TroubleCase cases[] = {
      {.trouble = PortTrouble::PermissionDenied,
       .device = "/dev/ttyUSB0",
       .text = "/dev/ttyUSB0: permission denied; add the user to the dialout group"},
      {.trouble = PortTrouble::InUse,
       .device = "/dev/ttyUSB0",
       .text = "/dev/ttyUSB0 is in use by another program"},
      {.trouble = PortTrouble::Missing,
       .port = 2,
       .device = "/dev/ttyS1",
       .text = "/dev/ttyS1 does not exist; use --port or set KAVELLA_COM2"},
      {.trouble = PortTrouble::NoSerialPort,
       .port = 4,
       .device = "/dev/ttyS3",
       .text = "/dev/ttyS3: no serial port; use --port or set KAVELLA_COM4"},
      {.trouble = PortTrouble::Disconnected,
       .device = "/dev/ttyUSB0",
       .text = "/dev/ttyUSB0 was disconnected"},
      {.trouble = PortTrouble::SettingsRefused,
       .device = "/dev/ttyUSB0",
       .text = "/dev/ttyUSB0 refused the line settings; choose another speed"},
      // A name that just fits beside the whole advice stays whole with it; one a character
      // longer stands beside the brief advice, and one too long for that is shortened.
      {.trouble = PortTrouble::Missing,
       .device = "/dev/serial/ttyACM0",
       .text = "/dev/serial/ttyACM0 does not exist; use --port or set KAVELLA_COM1"},
      {.trouble = PortTrouble::Missing,
       .device = "/dev/serial/ttyACM10",
       .text = "/dev/serial/ttyACM10 does not exist; check KAVELLA_COM1"},
      {.trouble = PortTrouble::Missing,
       .port = 3,
       .device = kLongPath,
       .text = "/dev/serial/by...5BI-if00-port0 does not exist; check KAVELLA_COM3"},
      {.trouble = PortTrouble::NoSerialPort,
       .device = "/nonexistent/ttyUSB9",
       .text = "/nonexistent/ttyUSB9: no serial port; check KAVELLA_COM1"},
      {.trouble = PortTrouble::NoSerialPort,
       .port = 2,
       .device = kLongPath,
       .text = "/dev/serial/by...BI-if00-port0: no serial port; check KAVELLA_COM2"},
      {.trouble = PortTrouble::PermissionDenied,
       .device = "/dev/ttyUSB10",
       .text = "/dev/ttyUSB10: permission denied; add the user to dialout"},
      {.trouble = PortTrouble::PermissionDenied,
       .device = kLongPath,
       .text = "/dev/seria...f00-port0: permission denied; add the user to dialout"},
      // A device that the port's variable named: the advice is to check it, not to set it.
      {.trouble = PortTrouble::Missing,
       .device = "/dev/ttyUSB0",
       .naming = DeviceNaming::PortVariable,
       .text = "/dev/ttyUSB0 does not exist; check KAVELLA_COM1 or use --port"},
      {.trouble = PortTrouble::NotATerminal,
       .port = 2,
       .device = "/dev/null",
       .naming = DeviceNaming::PortVariable,
       .text = "/dev/null is not a terminal, so no serial port; check KAVELLA_COM2"},
      // A device that --port named: the advice points there, not at the variable.
      {.trouble = PortTrouble::Missing,
       .port = 2,
       .device = "/dev/ttyUSB3",
       .naming = DeviceNaming::CommandLine,
       .text = "/dev/ttyUSB3 does not exist; check the device given to --port"},
      {.trouble = PortTrouble::NoSerialPort,
       .device = "/dev/ttyS1",
       .naming = DeviceNaming::CommandLine,
       .text = "/dev/ttyS1: no serial port; check the device given to --port"},
      {.trouble = PortTrouble::Missing,
       .device = kLongPath,
       .naming = DeviceNaming::CommandLine,
       .text = "/dev/serial/by-id...0285BI-if00-port0 does not exist; check --port"},
      {.trouble = PortTrouble::Folder,
       .device = "/tmp",
       .naming = DeviceNaming::CommandLine,
       .text = "/tmp is a folder, not a serial device; check --port"},
      {.trouble = PortTrouble::NotATerminal,
       .device = "/etc/passwd",
       .naming = DeviceNaming::CommandLine,
       .text = "/etc/passwd is not a terminal, so no serial port; check --port"},
      {.trouble = PortTrouble::InUse,
       .device = "/dev/ttyUSB0",
       .naming = DeviceNaming::CommandLine,
       .text = "/dev/ttyUSB0 is in use by another program"},
      // The rest have no advice to make briefer: the name is shortened at once.
      {.trouble = PortTrouble::InUse,
       .device = "/dev/serial/by-id/usb-Prolific1-port0",
       .text = "/dev/serial/by-id/usb-Prolific1-port0 is in use by another program"},
      {.trouble = PortTrouble::InUse,
       .device = "/dev/serial/by-id/usb-Prolific_1-port0",
       .text = "/dev/serial/by-id...-Prolific_1-port0 is in use by another program"},
      {.trouble = PortTrouble::InUse,
       .device = kLongPath,
       .text = "/dev/serial/by-id...0285BI-if00-port0 is in use by another program"},
      {.trouble = PortTrouble::Disconnected,
       .device = kLongPath,
       .text = "/dev/serial/by-id/usb-F...ART_A50285BI-if00-port0 was disconnected"},
  };
  for (const TroubleCase& c : cases) {
    // The expected text serves as the label of the case, so a failure of the width check, which
    // would print only two numbers, still tells which row it came from. The trace lasts for one
    // turn of the loop.
    SCOPED_TRACE(c.text);
    // No room is passed here, and the expected texts show that this gives the message box form.
    // The same call with MessageRoom::Whole is tested below.
    const std::string text = PortTroubleText(c.trouble, c.port, c.device, c.naming);
    EXPECT_EQ(text, c.text);
    // The exact comparison already fixes the length of a right answer. This check also catches an
    // expected text that was itself written too long.
    EXPECT_LE(text.size(), kBoxWidth);
  }
}

// On a line of its own the name stays whole, however long, with the whole advice.
TEST(PortTroubleTextTest, OnALineOfItsOwnTheNameAndTheAdviceStayWhole) {
  // The long path is 62 characters, so each of its messages here runs well past 66. The name with
  // letters outside ASCII must come back byte for byte as it was given.
  const TroubleCase cases[] = {
      {.trouble = PortTrouble::Missing,
       .port = 3,
       .device = kLongPath,
       .naming = DeviceNaming::PortVariable,
       .text = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 does not exist; "
               "check KAVELLA_COM3 or use --port"},
      {.trouble = PortTrouble::PermissionDenied,
       .device = kLongPath,
       .text = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: permission "
               "denied; add the user to the dialout group"},
      {.trouble = PortTrouble::Disconnected,
       .device = "/dev/serial/by-id/usb-Ünïcode-port0",
       .text = "/dev/serial/by-id/usb-Ünïcode-port0 was disconnected"},
  };
  for (const TroubleCase& c : cases) {
    // The width is not checked, since a whole message has no limit. The port and naming still
    // matter: the first case expects KAVELLA_COM3 and the longer advice for a device named by the
    // variable.
    EXPECT_EQ(PortTroubleText(c.trouble, c.port, c.device, c.naming, MessageRoom::Whole), c.text);
  }
}

// PortTrouble::None must give an empty string, with no device name or advice left in it, whichever
// way the device was named.
TEST(PortTroubleTextTest, NothingToTellWithoutACause) {
  for (const DeviceNaming naming :
       {DeviceNaming::PortsOwnDevice, DeviceNaming::PortVariable, DeviceNaming::CommandLine}) {
    EXPECT_EQ(PortTroubleText(PortTrouble::None, 1, "/dev/ttyS0", naming), "");
    // The long path would need shortening in a real message, so this shows that the length of the
    // name brings out no text either.
    EXPECT_EQ(PortTroubleText(PortTrouble::None, 1, kLongPath, naming), "");
  }
}

// One list of devices and the exact text expected for it. The label, what, is used only in the
// trace of a failure.
struct ListCase {
  const char* what;
  host::SerialDeviceList devices;
  const char* text;
};

// Builds names counted from zero: "ttyS" and 12 give ttyS0 to ttyS11. A count of zero gives an
// empty list.
std::vector<std::string> Numbered(const std::string& kind, int count) {
  std::vector<std::string> names;
  for (int n = 0; n < count; ++n) names.push_back(kind + std::to_string(n));
  return names;
}

// The heading is paid for first and the names share what is left. "In /dev/serial/by-id: " takes
// 22 of the 66, leaving 44. Two long names lose 2 more to the comma and space, so each gets 21: 9
// characters, three dots, 9. Beside a whole name of 15, the long one gets 27. With three long
// names, " and 2 more" takes 11, and the one name shown gets 33.
TEST(SerialDevicesTextTest, NamesWhatIsThereWithinTheBox) {
  const char* const kById = "/dev/serial/by-id";
  // Exactly 44 characters, the room left after the by-id heading, so alone it stands whole. The
  // case with one letter more must be shortened.
  const char* const kFtdi = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  // At 61 characters it is too long for the box even when it is the only name.
  const char* const kProlific = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
  // The order of the names is kept, and a repeated name counts again: the last case lists kFtdi
  // twice and expects "2 more". For short names the count is part of the sum: three ttyUSB names
  // and " and 6 more" make 60, while a fourth name would make 69.
  const ListCase cases[] = {
      {.what = "nothing",
       .devices = {.directory = "/dev", .names = {}},
       .text = "No serial devices found: plug in the adapter"},
      {.what = "a few, whole",
       .devices = {.directory = "/dev", .names = {"ttyUSB0", "ttyACM0", "ttyS0"}},
       .text = "Serial devices in /dev: ttyUSB0, ttyACM0, ttyS0"},
      {.what = "a stable name that just fits",
       .devices = {.directory = kById, .names = {kFtdi}, .stable = true},
       .text = "In /dev/serial/by-id: usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {.what = "a stable name a character too long",
       .devices = {.directory = kById,
                   .names = {"usb-FTDI_FT232R_USB_UART_A50285BIX-if00-port0"},
                   .stable = true},
       .text = "In /dev/serial/by-id: usb-FTDI_FT232R_USB_U...A50285BIX-if00-port0"},
      {.what = "two stable names share the room",
       .devices = {.directory = kById, .names = {kFtdi, kProlific}, .stable = true},
       .text = "In /dev/serial/by-id: usb-FTDI_...f00-port0, usb-Proli...f00-port0"},
      {.what = "a short name stays whole beside a long one",
       .devices = {.directory = kById, .names = {"usb-CH340-port0", kProlific}, .stable = true},
       .text = "In /dev/serial/by-id: usb-CH340-port0, usb-Prolific...r-if00-port0"},
      {.what = "more short names than fit: the rest are counted",
       .devices = {.directory = "/dev",
                   .names = {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4", "ttyUSB5",
                             "ttyUSB6", "ttyACM0", "ttyS0"}},
       .text = "Serial devices in /dev: ttyUSB0, ttyUSB1, ttyUSB2 and 6 more"},
      {.what = "far more than the box holds",
       .devices = {.directory = "/dev", .names = Numbered("ttyS", 40)},
       .text = "Serial devices in /dev: ttyS0, ttyS1, ttyS2, ttyS3 and 36 more"},
      {.what = "more long names than fit",
       .devices = {.directory = kById, .names = {kFtdi, kProlific, kFtdi}, .stable = true},
       .text = "In /dev/serial/by-id: usb-FTDI_FT232R...85BI-if00-port0 and 2 more"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = SerialDevicesText(c.devices);
    EXPECT_EQ(text, c.text);
    // Holds for the empty list too, whose text has no directory or names in it.
    EXPECT_LE(text.size(), kBoxWidth);
  }
}

// With MessageRoom::Whole nothing is shortened and nothing is counted as "more": all twelve ttyS
// names are written out, though the box form stops after four of forty. The heading and the text
// for an empty list are the same as in the box.
TEST(SerialDevicesTextTest, OnALineOfItsOwnEveryNameStandsWhole) {
  const char* const kFtdi = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  const char* const kProlific = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
  const ListCase cases[] = {
      {.what = "nothing",
       .devices = {.directory = "/dev", .names = {}},
       .text = "No serial devices found: plug in the adapter"},
      {.what = "long stable names",
       .devices = {.directory = "/dev/serial/by-id", .names = {kFtdi, kProlific}, .stable = true},
       .text = "In /dev/serial/by-id: usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0, "
               "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"},
      {.what = "more than a box holds",
       .devices = {.directory = "/dev", .names = Numbered("ttyS", 12)},
       .text = "Serial devices in /dev: ttyS0, ttyS1, ttyS2, ttyS3, ttyS4, ttyS5, ttyS6, ttyS7, "
               "ttyS8, ttyS9, ttyS10, ttyS11"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SerialDevicesText(c.devices, MessageRoom::Whole), c.text);
  }
}

}  // namespace

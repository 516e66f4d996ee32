// The message that follows a port's own error: it names the device and the cause, and tells
// what to do, all within the 66 characters of a message box, however long the device's name.
#include "transfer/transfer_port.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::PortTrouble;

// A serial adapter by its stable name: longer than any message leaves room for.
constexpr const char* kLongPath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
constexpr std::size_t kBoxWidth = 66;

struct TroubleCase {
  PortTrouble trouble;
  std::uint8_t port = 1;
  const char* device;
  const char* text;
};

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
       .text = "/dev/ttyS1 does not exist; set KAVELLA_COM2 to e.g. /dev/ttyUSB0"},
      {.trouble = PortTrouble::NoSerialPort,
       .port = 4,
       .device = "/dev/ttyS3",
       .text = "/dev/ttyS3: no serial port; set KAVELLA_COM4 to e.g. /dev/ttyUSB0"},
      {.trouble = PortTrouble::Disconnected,
       .device = "/dev/ttyUSB0",
       .text = "/dev/ttyUSB0 was disconnected"},
      // A name that just fits beside the whole advice stays whole with it; one a character
      // longer stands beside the brief advice, and one too long for that is shortened.
      {.trouble = PortTrouble::Missing,
       .device = "/dev/ttyACM0",
       .text = "/dev/ttyACM0 does not exist; set KAVELLA_COM1 to e.g. /dev/ttyUSB0"},
      {.trouble = PortTrouble::Missing,
       .device = "/dev/ttyACM10",
       .text = "/dev/ttyACM10 does not exist; check KAVELLA_COM1"},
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
    SCOPED_TRACE(c.text);
    const ShortString text = PortTroubleText(c.trouble, c.port, c.device);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), kBoxWidth);
  }
}

TEST(PortTroubleTextTest, NothingToTellWithoutACause) {
  EXPECT_EQ(PortTroubleText(PortTrouble::None, 1, "/dev/ttyS0"), "");
  EXPECT_EQ(PortTroubleText(PortTrouble::None, 1, kLongPath), "");
}

}  // namespace

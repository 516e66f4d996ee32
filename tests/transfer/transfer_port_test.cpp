// The message that follows a port's own error: it names the device and the cause, and tells
// what to do; a device name too long for the 66 characters of a message box is shortened in
// its middle so that the cause and the advice always fit.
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
      // A name that just fits stays whole; one character more and it is shortened.
      {.trouble = PortTrouble::InUse,
       .device = "/dev/serial/by-id/usb-Prolific1-port0",
       .text = "/dev/serial/by-id/usb-Prolific1-port0 is in use by another program"},
      {.trouble = PortTrouble::InUse,
       .device = "/dev/serial/by-id/usb-Prolific_1-port0",
       .text = "/dev/serial/by-id...-Prolific_1-port0 is in use by another program"},
      {.trouble = PortTrouble::InUse,
       .device = kLongPath,
       .text = "/dev/serial/by-id...0285BI-if00-port0 is in use by another program"},
      {.trouble = PortTrouble::PermissionDenied,
       .device = kLongPath,
       .text = "/dev/...ort0: permission denied; add the user to the dialout group"},
      {.trouble = PortTrouble::Missing,
       .port = 3,
       .device = kLongPath,
       .text = "/dev/...ort0 does not exist; set KAVELLA_COM3 to e.g. /dev/ttyUSB0"},
      {.trouble = PortTrouble::NoSerialPort,
       .device = kLongPath,
       .text = "/dev...ort0: no serial port; set KAVELLA_COM1 to e.g. /dev/ttyUSB0"},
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

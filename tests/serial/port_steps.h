// Steps the serial tests share: COM1 opened and set up as the link uses it, and bytes taken off
// its receive ring one by one as the link takes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "serial/serial_port.h"

inline void OpenOnLine(std::unique_ptr<SerialPort>& port, std::uint16_t rx = 256,
                       std::uint16_t tx = 256) {
  port = OpenPort(1, rx, tx);
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->SetLineParams(
      {.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1}));
}

inline std::string Take(SerialPort& port, int count) {
  std::string taken;
  for (int i = 0; i < count; ++i) taken.push_back(static_cast<char>(port.GetByte()));
  return taken;
}

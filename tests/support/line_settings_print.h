// How a failed comparison shows a serial line: "9600 7O1", as the wire trace writes it. Every
// test file that compares lines whole includes it, so that each program prints them one way.
#pragma once

#include <ostream>

#include "host/serial_device.h"

namespace host {

inline void PrintTo(const LineSettings& line, std::ostream* out) {
  *out << line.baud << ' ' << int{line.dataBits} << ParityLetter(line.parity) << int{line.stopBits};
}

}  // namespace host

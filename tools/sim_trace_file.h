// Reading a wire trace back: the transfers it holds, each with the line it was made at, its
// bursts of bytes in order and what the screen said. The format is the program's --trace:
//   == Kavella 1.10 upload 2026-12-25 10:31:02 COM1 /dev/ttyUSB0 line 9600 7O1
//         302 ECR> 0296<ENQ>
//        4326 PC>  <ACK>
//   message: Data upload was successful
//   closed: 5120 ms
// Names and texts stand with their control bytes as names or codes ("<0Ah>"), the device's
// blanks too; the reader takes each field of the first line from its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/serial_device.h"

namespace sim {

struct TraceBurst {
  long atMs = 0;              // since the port was opened
  bool fromRegister = false;  // ECR> (the register sent it) or PC>
  std::string bytes;
};

struct TracedTransfer {
  std::string heading;      // the first line as written, without "== "
  std::string program;      // the name and version of the program that wrote it: "Kavella 1.10"
  int job = 0;              // 996 (upload) or 998 (download)
  std::string dateAndTime;  // "2026-12-25 10:31:02"
  int port = 1;             // COM1
  std::string device;
  host::LineSettings line{.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1};
  // What the device took: the line above unless the first line says otherwise.
  host::LineSettings readBack = line;
  std::vector<TraceBurst> bursts;
  std::vector<std::string> texts;  // "message: ..." and "question: ...? Yes", read back
  std::vector<std::string> notes;  // "note: ..." lines, read back
};

// The bytes that "0296<ENQ>", "<STX>", "<1Bh>" stand for; false on a malformed name.
bool DecodeWireBytes(std::string_view text, std::string& bytes);
// The text that a name or message stands for: names and codes as their bytes, any other "<"
// as itself.
std::string DecodeTraceText(std::string_view text);
// Every transfer of the trace; false with the line and what is wrong with it in error. Blank
// lines and lines beginning with "#" (a reader's remarks) are passed over.
bool ParseTrace(std::string_view text, std::vector<TracedTransfer>& transfers, std::string& error);
bool ReadTraceFile(const std::string& path, std::vector<TracedTransfer>& transfers,
                   std::string& error);
// The transfer as the program writes it, a line each: its first line, its bursts, its texts
// and notes (in that order) and no closing line. What ParseTrace reads back from it is the
// same transfer.
std::string TraceLines(const TracedTransfer& transfer);

}  // namespace sim

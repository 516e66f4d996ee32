// Reading a wire trace back: the transfers it holds, each with the line it was made at, its
// bursts of bytes in order and what the screen said. The format is the program's --trace:
//   == Kavella 1.10 upload 2026-12-25 10:31:02 COM1 /dev/ttyUSB0 line 9600 7O1
//         302 ECR> 0296<ENQ>
//        4326 PC>  <ACK>
//   message: Data upload was successful
//   closed: 5120 ms
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct TraceBurst {
  long atMs = 0;              // since the port was opened
  bool fromRegister = false;  // ECR> (the register sent it) or PC>
  std::string bytes;
};

struct TracedTransfer {
  std::string heading;  // the first line, without "== "
  int job = 0;          // 996 (upload) or 998 (download)
  long baud = 9600;     // the line as the program set it
  int dataBits = 7;
  char parity = 'O';
  int stopBits = 1;
  std::vector<TraceBurst> bursts;
  std::vector<std::string> texts;  // "message: ..." and "question: ...", as written
  std::vector<std::string> notes;  // "note: ..." lines
};

// The bytes that "0296<ENQ>", "<STX>", "<1Bh>" stand for; false on a malformed name.
bool DecodeWireBytes(std::string_view text, std::string& bytes);
// Every transfer of the trace; false with the line and what is wrong with it in error. Blank
// lines and lines beginning with "#" (a reader's remarks) are passed over.
bool ParseTrace(std::string_view text, std::vector<TracedTransfer>& transfers, std::string& error);
bool ReadTraceFile(const std::string& path, std::vector<TracedTransfer>& transfers,
                   std::string& error);

}  // namespace sim

// The register simulator's command line: which job it runs, where its records come from or go,
// how it paces the line and which faults it injects.
#pragma once

#include <set>
#include <string>

#include "host/serial_device.h"
#include "sim_line.h"

// --job auto: the register answers whichever job the PC asks for, each time it opens the line.
constexpr int kAutoJob = 0;

// Bytes an option names, and the value as it was given, for the report.
struct NamedBytes {
  std::string bytes;
  std::string given;
};

struct SimOptions {
  int job = 996;      // 996, 998 or kAutoJob
  std::string file;   // job 996, auto: records from this dump file
  long records = -1;  // job 996, auto: generated records (-1: not asked for)
  std::string out;    // job 998, auto: dump file the received records go to
  long baud = 9600;
  int dataBits = 7;
  host::Parity parity = host::Parity::Odd;
  int stopBits = 1;
  bool paced = true;
  long pieces = 0;    // the line delivers what the register sends in pieces
  bool echo = false;  // the line sends the PC's bytes back to it
  sim::Framing framing = sim::Framing::Same;
  long answerTimeoutMs = 120000;  // first answer: as long as a user needs to press F10
  long replyTimeoutMs = 15000;    // every later answer or block
  long startDelayMs = 300;        // 996, auto: from the PC opening the line to the header
  long lingerMs = 3000;           // after the job: how long the line stays for the PC to close it
  long sessions = 0;              // auto: end after so many openings (0: never)
  long idleTimeoutMs = 0;         // auto: end after waiting so long for the PC (0: never)
  std::set<long> badCheck;        // job 996: blocks sent with wrong check digits
  std::set<long> lowerCheck;      // job 996: blocks sent with lower-case check digits
  int badCheckSends = 1;          // ... on this many of their sends (both kinds)
  std::set<long> nak;             // job 998: blocks answered with NAK
  int nakTimes = 1;               // ... this many times
  long stallAfter = -1;
  bool stallPartial = false;  // also with hangupAfter
  bool stallAfterNak = false;
  long garbageAfter = -1;
  long garbageBytes = 300;
  long hangupAfter = -1;
  bool mute = false;
  bool badHeader = false;
  long resendAfterMs = 0;        // job 996: a block goes again when unanswered so long (0: never)
  std::set<long> strayEot;       // job 996: a lone EOT just before these blocks
  std::set<long> unheardAck;     // job 996: the first ACK of these blocks (0: the header's) unheard
  long strayEotPauseMs = 0;      // ... and the block after the stray EOT comes so much later
  bool noAckWait = false;        // job 996: blocks go without waiting for their answers
  bool firstBlockEarly = false;  // job 996: block 1 right behind the header block
  bool eotEarly = false;         // job 996: EOT right behind the last block
  NamedBytes beforeHeader;       // job 996, auto: sent just ahead of the header block
  NamedBytes afterEot;           // job 996: sent right behind the EOT
  NamedBytes fixedSequence;      // job 996: one sequence character for every block
  NamedBytes startCode;          // job 996: the blocks' start code in place of STX
  std::set<long> skipBlocks;     // job 996: blocks never sent
  long recordSize = 68;          // job 996: bytes of a record in each block
  std::set<long> noiseBeforeAck;  // job 998: a noise byte ahead of the ACK of these blocks
  bool anySequence = false;       // job 998: blocks kept whatever their sequence character
  bool hangupAtHeader = false;    // job 998, auto: the PC's header block pulls the plug
  long hangupDelayMs = 0;         // job 998: --hangup-after pulls the plug so much later
  unsigned long seed = 1;
  std::string replay;       // --replay: the trace whose register side is played
  long replayTransfer = 0;  // ... its transfer from 1 (0: the last)
  long replayCount = 0;     // ... of how many (once loaded)
  bool help = false;
};

// Fills options from the arguments; false with a message in error when they make no sense.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
const char* SimHelpText();
// How long one character takes on the line that options describe: start bit, data bits,
// parity bit if any, stop bits.
long long CharacterNs(const SimOptions& options);

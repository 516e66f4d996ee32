// The register simulator's command line: which job it runs, where its records come from or go,
// how it paces the line and which faults it injects.
#pragma once

#include <set>
#include <string>

struct SimOptions {
  int job = 996;
  std::string file;   // job 996: records from this dump file
  long records = -1;  // job 996: generated records (-1: not asked for)
  std::string out;    // job 998: dump file the received records go to
  long baud = 9600;
  int dataBits = 7;
  char parity = 'O';
  int stopBits = 1;
  bool paced = true;
  long answerTimeoutMs = 120000;  // first answer: as long as a user needs to press F10
  long replyTimeoutMs = 15000;    // every later answer or block
  long startDelayMs = 300;        // job 996: from the PC opening the line to the header block
  long lingerMs = 3000;           // after the job: how long the line stays for the PC to close it
  std::set<long> badCheck;        // job 996: blocks sent with wrong check digits
  int badCheckSends = 1;          // ... on this many of their sends
  std::set<long> nak;             // job 998: blocks answered with NAK
  int nakTimes = 1;               // ... this many times
  long stallAfter = -1;
  bool stallPartial = false;
  long garbageAfter = -1;
  long garbageBytes = 300;
  long hangupAfter = -1;
  bool mute = false;
  bool badHeader = false;
  unsigned long seed = 1;
  bool help = false;
};

// Fills options from the arguments; false with a message in error when they make no sense.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
const char* SimHelpText();

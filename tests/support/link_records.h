// The records and blocks of the link's exchanges as the tests script them: record k, told
// apart from every other of the first 65536, its sequence character as the k-th block of an
// exchange, that block as the register sends it, and the one-byte replies.
#pragma once

#include <string>

#include "link/dump_file.h"
#include "link/link_blocks.h"

// Record k (from 0): its first two bytes hold k, the rest step with k and their place.
DumpRecord Record(int k);
// The sequence character of the k-th block of an exchange (from 0): '0' to '9' and round.
char Sequence(int k);
// The k-th block as the register sends it: record k under its sequence character.
std::string Block(int k);

// Inline, so that a test's own tables made from them at start-up find them made.
inline const std::string kAckByte(1, kAck);
inline const std::string kNakByte(1, kNak);
inline const std::string kEotByte(1, kEot);

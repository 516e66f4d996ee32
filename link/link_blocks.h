// The wire format of the cash register link: the control codes, the five-byte header block,
// the 141-byte data block with its sequence character and check digits, and the coding of a
// record as hexadecimal text. Pure functions; the exchanges build on them.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/dump_file.h"
#include "text/text.h"

constexpr char kStx = 0x02;
constexpr char kEot = 0x04;
constexpr char kEnq = 0x05;
constexpr char kAck = 0x06;
constexpr char kCr = 0x0D;
constexpr char kNak = 0x15;

// "0296" and ENQ: both directions open with it.
constexpr std::string_view kHeaderBlock = "0296\x05";

constexpr std::size_t kDataBlockSize = 141;
// A received block after its start code: sequence, 136 payload digits, 2 check digits, end.
constexpr std::size_t kBlockBodySize = 140;
constexpr std::size_t kPayloadDigits = 2 * kDumpRecordSize;

// The check byte over the sequence character and the payload digits: what makes their 8-bit
// sum zero.
std::uint8_t BlockCheck(std::string_view sequenceAndPayload);

// Each pair of characters gives one byte, the first the high half; a character above "9"
// has 7 taken off before "0" is. No other check: the check digits guard the block.
std::string HexToBytes(std::string_view text);
// Two upper-case digits for each byte, high half first.
std::string BytesToHex(const std::string& bytes);

std::string RecordToHex(const DumpRecord& record);
// The record that 136 payload digits stand for.
DumpRecord RecordFromHex(std::string_view payload);

// The block the PC sends: STX, sequence, the record's digits, the check digits, CR.
std::string DataBlock(char sequence, const DumpRecord& record);
// True when a received block body's payload is all upper-case hexadecimal digits and it
// carries exactly the check digits that its sequence character and payload give; lower-case
// digits do not match. Any other payload character would decode to a wrong byte that the
// check byte alone can miss (two errors that make up for each other).
bool BlockBodyChecks(std::string_view body);
// The payload digits of a received block body.
std::string_view BlockBodyPayload(std::string_view body);

// Whether the first of `bytes` is the start code of a block, judged by what follows it: the
// sequence character (neither STX nor EOT), 136 upper-case payload digits and two check digits
// of either case. Starts when such a block checks, BadBlock when it does not (a block the
// line garbled, to be refused), DoesNotStart as soon as the bytes seen rule a block out.
enum class StartCode { Starts, BadBlock, DoesNotStart, Undecided };
StartCode JudgeStartCode(std::string_view bytes);

// How a block body that failed its check ends, for telling a register whose records are of
// another length: a CR before the terminator's place after nothing but digits (shorter), or
// digits still at the terminator's place (longer).
enum class BodyLength { Record, Shorter, Longer };
BodyLength JudgeBodyLength(std::string_view body);

// "0" to "9", then "0" again.
char NextSequence(char sequence);

#include "sim_options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <type_traits>

#include "sim_blocks.h"

namespace {

// The most of anything an option counts: blocks, bytes, sessions.
constexpr long kMaxCount = 1000000000;

// Takes the whole text as one decimal number or refuses it: strtol stops at the first character it
// cannot use, so end must have reached the terminator, which turns away "12x" as well as "abc".
// Both bounds are allowed values, and value is left alone on failure.
bool ParseNumber(const char* text, long low, long high, long& value) {
  // The empty text has to be caught here: strtol would give 0 for it with end at the terminator,
  // and that would pass wherever low is 0.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // A number too large for a long comes back as LONG_MAX or LONG_MIN, so the range test refuses it
  // as long as the bounds lie inside those.
  const long parsed = std::strtol(text, &end, 10);
  if (*end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseList(const char* text, long low, std::set<long>& values) {
  if (text == nullptr) return false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string item(rest.substr(0, comma));
    long value = 0;
    if (!ParseNumber(item.c_str(), low, kMaxCount, value)) return false;
    values.insert(value);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return !values.empty();
}

// The control codes a byte list may name.
constexpr struct {
  std::string_view name;
  char byte;
} kByteNames[] = {{"NUL", 0x00}, {"STX", 0x02}, {"EOT", 0x04}, {"ENQ", 0x05}, {"ACK", 0x06},
                  {"LF", 0x0A},  {"CR", 0x0D},  {"NAK", 0x15}, {"ESC", 0x1B}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One item of a byte list: a character as itself, two hex digits, a control code's name or
// "header" (the header block).
bool ParseByteItem(std::string_view item, std::string& bytes) {
  if (item.size() == 1) {
    bytes.push_back(item[0]);
    return true;
  }
  if (item == "header") {
    bytes += sim::HeaderBlock();
    return true;
  }
  for (const auto& named : kByteNames) {
    if (item == named.name) {
      bytes.push_back(named.byte);
      return true;
    }
  }
  if (item.size() != 2 || HexValue(item[0]) < 0 || HexValue(item[1]) < 0) return false;
  bytes.push_back(static_cast<char>(HexValue(item[0]) * 16 + HexValue(item[1])));
  return true;
}

// A comma-separated byte list; with `one`, a single byte.
bool ParseBytes(const char* text, bool one, NamedBytes& named) {
  if (text == nullptr || *text == '\0') return false;
  std::string bytes;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (!ParseByteItem(rest.substr(0, comma), bytes)) return false;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  if (one && bytes.size() != 1) return false;
  named = {bytes, text};
  return true;
}

// Each option's row: an option that takes a value is given the next argument (null when
// there is none) and says whether it holds.
struct OptionRow {
  std::string_view name;
  // Also tells the parser whether to step over the next argument.
  bool takesValue;
  // A plain function pointer, so that the table can be constexpr; what a setter needs beyond the
  // value is in its template arguments.
  bool (*apply)(const char* value, SimOptions& o);
};

// The value argument is ignored. kValue may be false for an option that switches off something on
// by default, as --unpaced does with paced.
template <auto kField, bool kValue>
bool SetFlag(const char*, SimOptions& o) {
  o.*kField = kValue;
  return true;
}

// The range applies to the number as typed, before scaling: --answer-timeout 120 is checked
// against 0 to 86400 and stored as 120000 ms. kHigh times kScale must fit both a long and the
// field, since nothing checks the product.
template <auto kField, long kLow, long kHigh, long kScale = 1>
bool SetNumber(const char* value, SimOptions& o) {
  long number = 0;
  if (!ParseNumber(value, kLow, kHigh, number)) return false;
  // The fields differ in type (int, long, unsigned long), hence the cast; decltype of a member
  // access through a pointer is a reference, which has to be stripped first.
  o.*kField = static_cast<std::remove_reference_t<decltype(o.*kField)>>(number * kScale);
  return true;
}

// Takes any text, even one that looks like an option; whether a path can be used shows only when
// it is opened.
template <auto kField>
bool SetText(const char* value, SimOptions& o) {
  if (value == nullptr) return false;
  o.*kField = value;
  return true;
}

template <auto kField, long kLow = 1>
bool SetList(const char* value, SimOptions& o) {
  return ParseList(value, kLow, o.*kField);
}

template <auto kField, bool kOne = false>
bool SetBytes(const char* value, SimOptions& o) {
  return ParseBytes(value, kOne, o.*kField);
}

// The number range lets 997 through, so it is refused by itself. kAutoJob is 0, which the range
// keeps from being typed as a number: only the word "auto" gives it.
bool SetJob(const char* value, SimOptions& o) {
  if (value != nullptr && std::string_view(value) == "auto") {
    o.job = kAutoJob;
    return true;
  }
  long number = 0;
  if (!ParseNumber(value, 996, 998, number) || number == 997) return false;
  o.job = static_cast<int>(number);
  return true;
}

// The parity's letter in either case.
bool SetParity(const char* value, SimOptions& o) {
  if (value == nullptr || std::strlen(value) != 1) return false;
  const std::optional<host::Parity> parity =
      host::ParityOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(*value))));
  if (!parity) return false;
  o.parity = *parity;
  return true;
}

bool SetBit7Parity(const char* value, SimOptions& o) {
  if (value == nullptr || std::strlen(value) != 1) return false;
  switch (*value & ~0x20) {
    case 'E':
      o.framing = sim::Framing::EvenParity;
      return true;
    case 'O':
      o.framing = sim::Framing::OddParity;
      return true;
    case 'M':
      o.framing = sim::Framing::MarkParity;
      return true;
  }
  return false;
}

bool SetWrongSpeed(const char*, SimOptions& o) {
  o.framing = sim::Framing::OtherSpeed;
  return true;
}

constexpr OptionRow kOptions[] = {
    {"--help", false, SetFlag<&SimOptions::help, true>},
    {"-h", false, SetFlag<&SimOptions::help, true>},
    {"--unpaced", false, SetFlag<&SimOptions::paced, false>},
    {"--paced", false, SetFlag<&SimOptions::paced, true>},
    {"--echo", false, SetFlag<&SimOptions::echo, true>},
    {"--wrong-speed", false, SetWrongSpeed},
    {"--no-ack-wait", false, SetFlag<&SimOptions::noAckWait, true>},
    {"--first-block-early", false, SetFlag<&SimOptions::firstBlockEarly, true>},
    {"--eot-early", false, SetFlag<&SimOptions::eotEarly, true>},
    {"--any-sequence", false, SetFlag<&SimOptions::anySequence, true>},
    {"--hangup-at-header", false, SetFlag<&SimOptions::hangupAtHeader, true>},
    {"--stall-partial", false, SetFlag<&SimOptions::stallPartial, true>},
    {"--stall-after-nak", false, SetFlag<&SimOptions::stallAfterNak, true>},
    {"--mute", false, SetFlag<&SimOptions::mute, true>},
    {"--bad-header", false, SetFlag<&SimOptions::badHeader, true>},
    {"--job", true, SetJob},
    {"--file", true, SetText<&SimOptions::file>},
    {"--out", true, SetText<&SimOptions::out>},
    {"--records", true, SetNumber<&SimOptions::records, 0, 10000000>},
    {"--baud", true, SetNumber<&SimOptions::baud, 50, 4000000>},
    {"--data-bits", true, SetNumber<&SimOptions::dataBits, 5, 8>},
    {"--parity", true, SetParity},
    {"--stop-bits", true, SetNumber<&SimOptions::stopBits, 1, 2>},
    {"--answer-timeout", true, SetNumber<&SimOptions::answerTimeoutMs, 0, 86400, 1000>},
    {"--reply-timeout", true, SetNumber<&SimOptions::replyTimeoutMs, 0, 86400, 1000>},
    {"--start-delay", true, SetNumber<&SimOptions::startDelayMs, 0, 3600000>},
    {"--linger", true, SetNumber<&SimOptions::lingerMs, 0, 3600000>},
    {"--sessions", true, SetNumber<&SimOptions::sessions, 1, kMaxCount>},
    {"--idle-timeout", true, SetNumber<&SimOptions::idleTimeoutMs, 1, 86400, 1000>},
    {"--bad-check", true, SetList<&SimOptions::badCheck>},
    {"--lower-check", true, SetList<&SimOptions::lowerCheck>},
    {"--bad-check-sends", true, SetNumber<&SimOptions::badCheckSends, 1, 4>},
    {"--nak", true, SetList<&SimOptions::nak>},
    {"--nak-times", true, SetNumber<&SimOptions::nakTimes, 1, 1000>},
    {"--stall-after", true, SetNumber<&SimOptions::stallAfter, 0, kMaxCount>},
    {"--garbage-after", true, SetNumber<&SimOptions::garbageAfter, 0, kMaxCount>},
    {"--garbage-bytes", true, SetNumber<&SimOptions::garbageBytes, 1, 1000000>},
    {"--hangup-after", true, SetNumber<&SimOptions::hangupAfter, 0, kMaxCount>},
    {"--replay", true, SetText<&SimOptions::replay>},
    {"--transfer", true, SetNumber<&SimOptions::replayTransfer, 1, 1000000>},
    {"--resend-after", true, SetNumber<&SimOptions::resendAfterMs, 1, 3600000>},
    {"--stray-eot", true, SetList<&SimOptions::strayEot>},
    {"--unheard-ack", true, SetList<&SimOptions::unheardAck, 0>},
    {"--stray-eot-pause", true, SetNumber<&SimOptions::strayEotPauseMs, 1, 3600000>},
    {"--pieces", true, SetNumber<&SimOptions::pieces, 1, 4096>},
    {"--bit7-parity", true, SetBit7Parity},
    {"--before-header", true, SetBytes<&SimOptions::beforeHeader>},
    {"--after-eot", true, SetBytes<&SimOptions::afterEot>},
    {"--fixed-sequence", true, SetBytes<&SimOptions::fixedSequence, true>},
    {"--start-code", true, SetBytes<&SimOptions::startCode, true>},
    {"--skip-block", true, SetList<&SimOptions::skipBlocks>},
    {"--record-size", true, SetNumber<&SimOptions::recordSize, 1, 1000>},
    {"--noise-before-ack", true, SetList<&SimOptions::noiseBeforeAck>},
    {"--hangup-delay", true, SetNumber<&SimOptions::hangupDelayMs, 1, 3600000>},
    {"--seed", true, SetNumber<&SimOptions::seed, 0, 2147483647>},
};

// Names must match in full, so neither "--rec" nor "--job=996" is found. The pointer leads into
// the static table and stays valid.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The jobs an option belongs to.
enum Jobs : unsigned { kUpload = 1, kDownload = 2, kAuto = 4 };

constexpr struct {
  std::string_view name;
  unsigned jobs;
} kOptionJobs[] = {
    {"--file", kUpload | kAuto},
    {"--records", kUpload | kAuto},
    {"--bad-check", kUpload | kAuto},
    {"--lower-check", kUpload | kAuto},
    {"--bad-check-sends", kUpload | kAuto},
    {"--resend-after", kUpload | kAuto},
    {"--stray-eot", kUpload | kAuto},
    {"--stray-eot-pause", kUpload | kAuto},
    {"--unheard-ack", kUpload | kAuto},
    {"--no-ack-wait", kUpload | kAuto},
    {"--first-block-early", kUpload},
    {"--eot-early", kUpload | kAuto},
    {"--before-header", kUpload | kAuto},
    {"--after-eot", kUpload | kAuto},
    {"--fixed-sequence", kUpload | kAuto},
    {"--start-code", kUpload | kAuto},
    {"--skip-block", kUpload | kAuto},
    {"--record-size", kUpload | kAuto},
    {"--out", kDownload | kAuto},
    {"--nak", kDownload | kAuto},
    {"--nak-times", kDownload | kAuto},
    {"--noise-before-ack", kDownload | kAuto},
    {"--any-sequence", kDownload | kAuto},
    {"--hangup-at-header", kDownload | kAuto},
    {"--hangup-delay", kDownload | kAuto},
    {"--sessions", kAuto},
    {"--idle-timeout", kAuto},
};

unsigned JobOf(int job) {
  if (job == 996) return kUpload;
  if (job == 998) return kDownload;
  return kAuto;
}

std::string JobsText(unsigned jobs) {
  std::string text;
  if ((jobs & kUpload) != 0) text = "job 996";
  if ((jobs & kDownload) != 0) text = "job 998";
  if ((jobs & kAuto) == 0) return text;
  return text.empty() ? "--job auto" : "jobs " + text.substr(4) + " and auto";
}

// Options given that depend on another option, or exclude one.
constexpr struct {
  std::string_view name;
  std::string_view needs;
  bool excludes;
} kOptionPairs[] = {
    {"--file", "--records", true},
    {"--bit7-parity", "--wrong-speed", true},
    {"--stray-eot-pause", "--stray-eot", false},
    {"--hangup-delay", "--hangup-after", false},
};

}  // namespace

bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  bool jobGiven = false;
  std::set<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    }
    const char* value = row->takesValue && i + 1 < argc ? argv[i + 1] : nullptr;
    if (!row->apply(value, o)) {
      error = "bad or missing value for " + std::string(arg) + " (see --help)";
      return false;
    }
    given.insert(row->name);
    if (row->name == "--job") jobGiven = true;
    if (row->takesValue) ++i;
  }
  if (o.help) return true;
  // A replay's job and line come from its trace.
  if (!o.replay.empty() && jobGiven) {
    error = "--replay takes the job from the trace; give no --job";
    return false;
  }
  if (o.replay.empty() && o.replayTransfer > 0) {
    error = "--transfer belongs to --replay";
    return false;
  }
  if (!o.replay.empty()) return true;
  // The register does nothing of its own accord: the job is what the operator keys in.
  if (!jobGiven) {
    error = "no job: give --job 996 (upload), 998 (download), auto or --replay (see --help)";
    return false;
  }
  for (const auto& pair : kOptionPairs) {
    if (given.count(pair.name) == 0 || (given.count(pair.needs) != 0) != pair.excludes) continue;
    error = std::string(pair.name) + (pair.excludes ? " and " : " needs ") +
            std::string(pair.needs) + (pair.excludes ? " exclude each other" : "");
    return false;
  }
  for (const auto& rule : kOptionJobs) {
    if (given.count(rule.name) != 0 && (rule.jobs & JobOf(o.job)) == 0) {
      error = std::string(rule.name) + " belongs to " + JobsText(rule.jobs);
      return false;
    }
  }
  // The auto job answers the PC's header block before it knows the job.
  if (o.job == kAutoJob && o.unheardAck.count(0) != 0) {
    error = "--unheard-ack 0 (the header block) belongs to job 996";
    return false;
  }
  if ((o.job == 996 || o.job == kAutoJob) && o.file.empty() && o.records < 0) o.records = 10;
  return true;
}

// The defaults and units named in the text are written by hand: they repeat the initial values in
// SimOptions, the scales in the option table and the 10 records set by ParseSimOptions, so a
// change to one of those needs a change here.
const char* SimHelpText() {
  return R"(kavella-sim: a simulated Sharp type-I cash register on a pseudo-terminal.

usage: kavella-sim --job 996|998|auto [options]
       kavella-sim --replay TRACE [--transfer N] [options]

It prints the name of its device alone on the first line of standard output;
give it to Kavella as KAVELLA_COM1 (or COM2..4). Once the job has ended it
prints what it did and exits with 0 when the job completed, 1 when it did not,
2 on bad arguments or files (a job or --replay must be given).

Jobs (as entered in the register's service mode):
  --job 996         upload: the register sends. Once the PC has opened the line
                    (and --start-delay later) it sends the header block "0296"
                    ENQ and waits up to --answer-timeout for the answer (the
                    user starts the upload with F10). Should the PC close the
                    line before answering, the header block goes again when it
                    opens the line anew. After ACK it sends one data block per
                    record (STX, sequence "0".."9", 136 upper-case hex digits,
                    2 check digits, CR), sends a block again on NAK (at most
                    four sends), and ends with EOT.
  --job 998         download: the register receives. It answers the header block
                    "0296" ENQ with ACK, then checks every block (STX, sequence
                    character, upper-case hex, check digits, CR), answers ACK
                    and keeps the record, or NAK; EOT ends it.
  --job auto        the register as an operator works it, answering whichever
                    job the PC asks for, again and again: each time the PC opens
                    the line (and --start-delay later) it offers an upload with
                    the header block "0296" ENQ and waits up to
                    --answer-timeout. ACK runs job 996; the PC's own header
                    block runs job 998 instead (the PC throws the offer away
                    before it sends its header); a wrong header block gets NAK.
                    After the job, or when nothing came, it waits for the PC to
                    let go of the line, then for the next opening. Faults apply
                    to every job. Each opening is reported once the PC has let
                    go of it ("session N: job 996", "... job 998" or
                    "... no job" with why), and the run ends with a summary:
                    after --sessions, after --idle-timeout, on SIGTERM, or when
                    the plug was pulled. Exit code 0 when every job it began
                    completed.
  --sessions N      auto: end the run once the PC has opened the line N times
                    (default: never)
  --idle-timeout SEC
                    auto: end the run once it has waited SEC for the PC to open
                    the line or to let go of it (default: never)
  --replay TRACE    the register of a wire trace (kavella --trace): its job and
                    line are the traced transfer's. The register's bursts go out
                    in the trace's order, each after the pause the trace shows
                    before it; where the trace shows the PC sending, it waits
                    for as many bytes (--answer-timeout for the first burst,
                    --reply-timeout after) and remarks on every burst that
                    differs. The summary says whether the PC sent what the
                    trace shows; exit code 0 when it did and the whole trace
                    was played. Fault options do not apply.
  --transfer N      --replay: the trace's Nth transfer (from 1; default: the
                    last)
Records:
  --file PATH       job 996 and auto: the records of this dump file (its
                    144-byte header is skipped)
  --records N       job 996 and auto: N generated records (default 10)
  --out PATH        job 998: write the received records to this dump file (with
                    a header); auto: every download writes it anew (it starts as
                    a dump file without records), and each report says whether
                    the records taken are those the register sends
  --seed S          seed of the generated records and of the garbage (default 1)
Line:
  --baud B          pace the bytes at B baud (default 9600)
  --data-bits D     with D data bits (default 7)
  --parity P        N, O, E, M or S, one bit unless N (default O)
  --stop-bits S     and S stop bits (default 1): 9600 7O1 is 10 bits a character
  --unpaced         send and take bytes as fast as the device does
  --paced           pace them as the line would (the default; undoes --unpaced)
Cable and adapter (any job):
  --pieces K        deliver what the register sends in pieces of K bytes, as a
                    USB adapter does: each piece at once, after the line time of
                    its bytes at --baud (also with --unpaced)
  --echo            send every byte of the PC's back to it at once, as a cable
                    or adapter that loops the line back; the register still
                    hears and answers them (with --mute only the echo answers)
  --bit7-parity P   the register keys 7 data bits with E, O or M parity against
                    a PC set to 8 data bits and no parity: bit 7 of every byte
                    it sends is that parity of the low 7 bits, and it reads only
                    the low 7 bits of the PC's bytes
  --wrong-speed     the register runs at another speed than the PC: every byte
                    it sends arrives as one of E0h to FFh (none of the link's,
                    with bit 7 or without), and it reads the PC's bytes as
                    garbled
Timing:
  --answer-timeout SEC
                    wait for the PC's first answer or header block (default 120)
  --reply-timeout SEC
                    wait for every later answer or block (default 15)
  --start-delay MS  job 996 and auto: delay from the PC opening the line to the
                    header (default 300)
  --linger MS       once done, keep the line until the PC closes it, at most MS
                    (default 3000); after a stall or garbage it waits up to
                    --answer-timeout; auto waits for the PC to let go of the
                    line instead (see --idle-timeout)
Faults (blocks are counted from 1; "after N" means after N blocks were taken,
0 = right after the header block):
  --bad-check N[,M..]
                    job 996: send these blocks with wrong check digits ...
  --lower-check N[,M..]
                    job 996: send these blocks with the right check digits, but
                    their letters in lower case (a block whose digits hold no
                    letter is sent as it is, and the report says so) ...
  --bad-check-sends K
                    ... on their first K sends (default 1: the first send only;
                    4: every send, so the PC gives up after four NAKs)
  --nak N[,M..]     job 998: answer these blocks with NAK ...
  --nak-times K     ... the first K times they come (default 1; 4: the PC gives
                    up)
  --stall-after N   stop after N blocks: job 996 sends nothing more, job 998
                    answers nothing more
  --stall-partial   job 996 with --stall-after or --hangup-after: send the first
                    half of the next block first
  --stall-after-nak once a NAK has passed (996: the first NAK received; 998: the
                    first NAK sent), send nothing more: the PC waits for a
                    repeat (996) or an answer (998) that never comes
  --garbage-after N
                    after N blocks send random bytes (never EOT, ACK or NAK) in
                    place of the next block (996) or answer (998), then stall
  --garbage-bytes K
                    how many (default 300, more than the PC's receive ring)
  --hangup-after N  after N blocks close the line: the plug is pulled
  --mute            job 996 sends no header block; job 998 does not answer it;
                    auto does neither
  --bad-header      job 996 sends "0297" ENQ; job 998 answers the header with
                    NAK; auto does both
  --resend-after MS job 996: send the header block or a block again when no
                    answer has come within MS (the real register: 4000),
                    reading one answer for each send of a block, so that an
                    answer the PC sends twice is taken for the next block
  --stray-eot N[,M..]
                    job 996: send a lone EOT just before these blocks, as line
                    noise would
  --unheard-ack N[,M..]
                    job 996: do not hear the first ACK of these blocks (0: of
                    the header block): send the block again after
                    --resend-after, or at once without it
  --stray-eot-pause MS
                    ... and send the block MS after the stray EOT, not at once
  --no-ack-wait     job 996: send every block without waiting for its answer;
                    the answers are read as they come, a NAK is not acted on
  --first-block-early
                    job 996: send block 1 right behind the header block, before
                    the header block's answer has come
  --eot-early       job 996: send EOT right behind the last block, before its
                    answer has come
  --before-header BYTES
                    job 996 and auto: send these bytes just ahead of the header
                    block, as an adapter waking up would; BYTES is a list such
                    as 00 or CR,LF: each item a character, two hex digits, one
                    of NUL STX EOT ENQ ACK LF CR NAK ESC, or header (the header
                    block)
  --after-eot BYTES job 996: send these bytes right behind the EOT
  --fixed-sequence C
                    job 996: give every block the sequence character C
  --start-code C    job 996: start every block with C in place of STX
  --skip-block N[,M..]
                    job 996: never send these blocks; the ones after them keep
                    their sequence characters, so the numbering has a gap
  --record-size N   job 996: put N-byte records in the blocks (2N hex digits,
                    the check digits right for them), not 68: a record is cut
                    short or filled up with 00h
  --noise-before-ack N[,M..]
                    job 998: send a noise byte 5Ah just ahead of the ACK of
                    these blocks (their first)
  --any-sequence    job 998: keep every good block whatever its sequence
                    character (without it a block out of turn gets NAK)
  --hangup-at-header
                    job 998: close the line when the PC's header block has
                    come, without answering it
  --hangup-delay MS job 998 with --hangup-after: close the line MS after the
                    last ACK, or as soon as the PC's next byte (its EOT) has
                    come; at once, the pseudo-terminal would throw away an ACK
                    the PC had not yet read
  --help, -h        this text

Example: the register of the demo, serving uploads of 20 records and keeping
what is downloaded in received.DMP:
  kavella-sim --job auto --records 20 --out received.DMP
)";
}

long long CharacterNs(const SimOptions& options) {
  const long bits =
      1 + options.dataBits + (options.parity == host::Parity::None ? 0 : 1) + options.stopBits;
  return bits * 1'000'000'000LL / options.baud;
}

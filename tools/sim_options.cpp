/*
 * Turns the command line into a SimOptions by looking each argument up in a table whose rows name
 * the option, say whether it takes a value and point to the setter that checks and stores it. Most
 * setters are templates instantiated with the member they fill, so that target, range and scale
 * stand together in one row. Once the arguments are read, the finished options are checked for
 * combinations that exclude each other, and the default record count is filled in. Failures come
 * back as false with a message for the caller to print. The help text and the reckoning of a
 * character's time on the line are here too.
 */
#include "sim_options.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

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

// Adds to the set instead of replacing it: --nak 2 --nak 5 holds both blocks, and a number given
// twice counts once. Items before a bad one stay in the set, which does no harm as long as the
// caller gives up on false.
bool ParseList(const char* text, std::set<long>& values) {
  if (text == nullptr) return false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // For the last item comma is npos, and substr then takes all that is left. The copy is needed
    // because ParseNumber wants a terminated string, which a view into the middle of the list is
    // not. In "3,,5" the second item is empty, so the whole list is refused.
    const std::string item(rest.substr(0, comma));
    long value = 0;
    if (!ParseNumber(item.c_str(), 1, kMaxCount, value)) return false;
    values.insert(value);
    // Without the npos case, comma + 1 would wrap to 0 and the last item would be read again
    // without end.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return !values.empty();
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

template <auto kField>
bool SetList(const char* value, SimOptions& o) {
  return ParseList(value, o.*kField);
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

// The length is tested before strchr because strchr also finds the terminator, so an empty value
// would otherwise count as a match.
bool SetParity(const char* value, SimOptions& o) {
  if (value == nullptr || std::strlen(value) != 1 || !std::strchr("NOEMSnoems", *value)) {
    return false;
  }
  // Clears the ASCII lower-case bit, so 'o' (0x6F) becomes 'O' (0x4F). CharacterNs compares with
  // the upper-case 'N' alone.
  o.parity = static_cast<char>(*value & ~0x20);
  return true;
}

// A lower bound often guards the field's "not given" value: --sessions, --idle-timeout, --transfer
// and --resend-after start at 1 because 0 in their fields means not asked for, while
// --stall-after, --garbage-after and --hangup-after allow 0 because theirs is -1. A scale of 1000
// marks options typed in seconds and kept in milliseconds; the other times are typed in
// milliseconds.
constexpr OptionRow kOptions[] = {
    {"--help", false, SetFlag<&SimOptions::help, true>},
    {"-h", false, SetFlag<&SimOptions::help, true>},
    {"--unpaced", false, SetFlag<&SimOptions::paced, false>},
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
    {"--unheard-ack", true, SetList<&SimOptions::unheardAck>},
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

}  // namespace

// Options may come in any order, since how they go together is judged only after the loop. When
// one is repeated, the last value wins, except that lists add up. On false, o may be partly
// filled.
bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  bool jobGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    }
    // Null when the option is the last argument; the setters that need a value refuse null, which
    // gives the message below.
    const char* value = row->takesValue && i + 1 < argc ? argv[i + 1] : nullptr;
    if (!row->apply(value, o)) {
      error = "bad or missing value for " + std::string(arg) + " (see --help)";
      return false;
    }
    if (row->name == "--job") jobGiven = true;
    if (row->takesValue) ++i;
  }
  // Help needs no job, so it skips the checks below, but an unknown option or bad value beside it
  // has already failed in the loop.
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
  // None of the checks on jobs below apply to a replay, so options that belong to one job pass
  // here unremarked.
  if (!o.replay.empty()) return true;
  // The register does nothing of its own accord: the job is what the operator keys in.
  if (!jobGiven) {
    error = "no job: give --job 996 (upload), 998 (download), auto or --replay (see --help)";
    return false;
  }
  // The auto job sends and receives, so it passes the checks for 996 and for 998 further down,
  // which each test for one job number.
  const bool sends = o.job == 996 || o.job == kAutoJob;
  if (sends && !o.file.empty() && o.records >= 0) {
    error = "--file and --records exclude each other";
    return false;
  }
  // Only -1 means that no count was given: --records 0 stays 0 and asks for an upload without
  // records. This must follow the check above, which would otherwise take the default for a count
  // typed beside --file.
  if (sends && o.file.empty() && o.records < 0) o.records = 10;
  if (o.job != kAutoJob && (o.sessions > 0 || o.idleTimeoutMs > 0)) {
    error = "--sessions and --idle-timeout belong to --job auto";
    return false;
  }
  // The records count still holds -1 here unless it was typed, because the default above is filled
  // in for sending jobs alone.
  if (o.job == 998 &&
      (!o.file.empty() || o.records >= 0 || !o.badCheck.empty() || !o.lowerCheck.empty())) {
    error = "--file, --records, --bad-check and --lower-check belong to job 996";
    return false;
  }
  if (o.job == 998 && (o.resendAfterMs > 0 || !o.strayEot.empty() || !o.unheardAck.empty())) {
    error = "--resend-after, --stray-eot and --unheard-ack belong to job 996";
    return false;
  }
  if (o.job == 996 && (!o.out.empty() || !o.nak.empty())) {
    error = "--out and --nak belong to job 998";
    return false;
  }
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
                    before it; where the trace shows the PC sending, it waits for
                    as many bytes (--answer-timeout for the first burst,
                    --reply-timeout after) and remarks on every burst that
                    differs. The summary says whether the PC sent what the
                    trace shows; exit code 0 when it did and the whole trace was
                    played. Fault options do not apply.
  --transfer N      --replay: the trace's Nth transfer (from 1; default the last)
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
  --resend-after MS job 996: send a block again when no answer has come within
                    MS (the real register: 4000), reading one answer for each
                    send, so that an answer the PC sends twice is taken for the
                    next block
  --stray-eot N[,M..]
                    job 996: send a lone EOT just before these blocks, as line
                    noise would
  --unheard-ack N[,M..]
                    job 996: do not hear the first ACK of these blocks: send
                    the block again after --resend-after, or at once without it
  --help, -h        this text

Example: the register of the demo, serving uploads of 20 records and keeping
what is downloaded in received.DMP:
  kavella-sim --job auto --records 20 --out received.DMP
)";
}

// At 9600 7O1 the sum is 1 + 7 + 1 + 1 = 10 bits, and 10 * 1,000,000,000 / 9600 gives 1041666 ns,
// the fraction dropped. The smallest baud the parser takes is 50, so its options never divide by
// zero.
long long CharacterNs(const SimOptions& options) {
  // Mark and space parity put a bit on the line just as odd and even do, so only 'N' leaves it
  // out.
  const long bits = 1 + options.dataBits + (options.parity == 'N' ? 0 : 1) + options.stopBits;
  // The long long constant keeps the product in 64 bits: even 10 bits come to 10,000,000,000, too
  // much for a 32-bit long.
  return bits * 1'000'000'000LL / options.baud;
}

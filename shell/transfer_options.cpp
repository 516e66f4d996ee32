/*
 * Converts between a transfer command's arguments and TransferOptions, in both directions.
 * ReadTransferOptions looks each option up in kOptions, checks how it was given, and calls the
 * row's Take function, which checks the value and stores it. Those functions hand back an empty
 * string for success or the reason for refusal, and the reader makes the user's one line from it.
 * TransferCommandLine goes the other way and writes options in the form that the reader takes,
 * using the same Choices tables. A refusal ends the reading at once, with the options before it
 * already stored.
 */
#include "shell/transfer_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

#include "config/line_settings.h"
#include "host/command_line.h"
#include "link/dump_file.h"

namespace {

// The most seconds --wait takes: a day.
constexpr unsigned kLongestWait = 86400;

// What a value's reading gives: empty when the value was taken, otherwise what is wrong with it.
using Take = std::string (*)(TransferOptions& options, std::string_view value);

// One option of the command line. The reader checks takesValue, uploadOnly and most before it
// calls take, so a take function may rely on them.
struct OptionRow {
  std::string_view name;
  bool takesValue;
  bool uploadOnly;
  int most;  // times it may be given
  Take take;
};

// An option that picks one of a setting's choices by its word, in any case, and sets the
// configuration's index of it: the choice's place in its table, from 1. What to say of any other
// value names the words: "the rates are 9600, ..., 1200 and 600".
template <typename Value, std::size_t N>
struct Choices {
  const std::array<LineChoice<Value>, N>& table;
  std::string_view theyAre;   // "the rates are"
  std::string_view lastJoin;  // between the last two words
  std::optional<std::uint8_t> TransferOptions::*index;
};
template <typename Value, std::size_t N>
Choices(const std::array<LineChoice<Value>, N>&, std::string_view, std::string_view,
        std::optional<std::uint8_t> TransferOptions::*) -> Choices<Value, N>;

constexpr Choices kBaudRates{kBaudRateChoices, "the rates are", " and ",
                             &TransferOptions::baudRateIndex};
constexpr Choices kParities{kParityChoices, "the parities are", " and ",
                            &TransferOptions::parityIndex};
constexpr Choices kDataBits{kDataBitsChoices, "the data bits are", " or ",
                            &TransferOptions::wordLengthIndex};
constexpr Choices kStopBits{kStopBitsChoices, "the stop bits are", " or ",
                            &TransferOptions::stopBits};

// The choices are a template argument, so that each instance is a plain function that fits the
// Take pointer in kOptions.
template <const auto& choices>
std::string TakeChoice(TransferOptions& options, std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto found = std::find_if(choices.table.begin(), choices.table.end(),
                                  [&lower](const auto& choice) { return choice.word == lower; });
  if (found != choices.table.end()) {
    // Stored from 1: the table's first word gives 0 + 1 = 1. The stop bits too are kept as this
    // place, not as the number typed.
    options.*choices.index = static_cast<std::uint8_t>(found - choices.table.begin() + 1);
    return {};
  }
  std::string wrong(choices.theyAre);
  for (std::size_t i = 0; i < choices.table.size(); ++i) {
    // With three words the joins are a blank, a comma and lastJoin, as in "a, b and c". With two,
    // lastJoin follows the first word directly.
    wrong.append(i == 0 ? " " : i + 1 == choices.table.size() ? choices.lastJoin : ", ");
    wrong.append(choices.table[i].word);
  }
  return wrong;
}

std::string TakeWait(TransferOptions& options, std::string_view value) {
  unsigned seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars stops at the first character that is no digit, so "90s" leaves end short of the
  // value's end and is refused. A sign fails outright for an unsigned number, and a number too
  // large for the type sets error. 86400 is taken, 86401 is not.
  if (value.empty() || error != std::errc{} || end != value.data() + value.size() ||
      seconds > kLongestWait) {
    return "the wait is a number of seconds from 0 to " + std::to_string(kLongestWait);
  }
  options.waitSeconds = seconds;
  return {};
}

// The host reads --port and --trace as the full screen's command line has them.
std::string TakeHostOption(TransferOptions& options, std::string_view name,
                           std::string_view value) {
  const std::string argument = std::string(name) + "=" + std::string(value);
  // The host's reader takes an argv with the program's name first and writable characters. The
  // pointers lead into words, which has to stay unchanged until the call returns.
  std::array<std::string, 2> words = {"kavella", argument};
  std::array<char*, 2> argv = {words[0].data(), words[1].data()};
  const std::string problem = host::ReadCommandLine(2, argv.data()).problem;
  if (!problem.empty()) return problem;
  // Kept as one "--name=value" word, so that TransferCommandLine can pass it on as it stands.
  options.hostArguments.push_back(argument);
  return {};
}

std::string TakePort(TransferOptions& options, std::string_view value) {
  return TakeHostOption(options, "--port", value);
}

std::string TakeTrace(TransferOptions& options, std::string_view value) {
  return TakeHostOption(options, "--trace", value);
}

// A header field: printable characters that fit it; the model and the serial number in
// upper case, as the upload dialog types them.
std::string FieldValue(std::string_view value, std::size_t capacity, bool upperCase,
                       std::optional<std::string>& field) {
  if (value.size() > capacity) return "at most " + std::to_string(capacity) + " characters";
  std::string text;
  for (const unsigned char c : value) {
    if (c < 0x20 || c > 0x7e) return "printable ASCII characters only";
    text += static_cast<char>(upperCase ? std::toupper(c) : c);
  }
  // Set after the whole value has passed; a refused one leaves the field as it was.
  field = text;
  return {};
}

std::string TakeModel(TransferOptions& options, std::string_view value) {
  return FieldValue(value, kEcrModelCapacity, true, options.model);
}

std::string TakeSerial(TransferOptions& options, std::string_view value) {
  return FieldValue(value, kEcrModelCapacity, true, options.serial);
}

std::string TakeDate(TransferOptions& options, std::string_view value) {
  return FieldValue(value, kEcrModelCapacity, false, options.date);
}

std::string TakeNote(TransferOptions& options, std::string_view value) {
  std::optional<std::string> note;
  std::string problem = FieldValue(value, kNotesCapacity, false, note);
  if (problem.empty()) options.notes.push_back(*note);
  return problem;
}

std::string TakeQuiet(TransferOptions& options, std::string_view) {
  options.quiet = true;
  return {};
}

std::string TakeForce(TransferOptions& options, std::string_view) {
  options.force = true;
  return {};
}

// A row here is enough for reading an option; TransferCommandLine has its own list and needs the
// option added as well.
constexpr OptionRow kOptions[] = {
    {"--port", true, false, 1, TakePort},
    {"--baud", true, false, 1, TakeChoice<kBaudRates>},
    {"--parity", true, false, 1, TakeChoice<kParities>},
    {"--bits", true, false, 1, TakeChoice<kDataBits>},
    {"--stop", true, false, 1, TakeChoice<kStopBits>},
    {"--trace", true, false, 1, TakeTrace},
    {"--wait", true, false, 1, TakeWait},
    {"--quiet", false, false, 1, TakeQuiet},
    {"--force", false, true, 1, TakeForce},
    {"--model", true, true, 1, TakeModel},
    {"--serial", true, true, 1, TakeSerial},
    {"--note", true, true, 2, TakeNote},
    {"--date", true, true, 1, TakeDate},
};

}  // namespace

bool ReadTransferOptions(CommandArguments arguments, LinkDirection direction,
                         TransferOptions& options, std::string& problem) {
  const bool upload = direction == LinkDirection::Upload;
  const std::string_view command = upload ? "upload" : "download";
  std::vector<std::string> files;
  int counts[std::size(kOptions)] = {};
  bool filesOnly = false;  // after "--"
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is a file name, and so is an empty argument, as it does not start with "-".
    if (filesOnly || argument == "-" || !argument.starts_with("-")) {
      files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      filesOnly = true;
      continue;
    }
    // The first '=' splits, so a value may hold more of them. Without one, find gives npos and
    // substr the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [name](const OptionRow& r) { return r.name == name; });
    if (row == std::end(kOptions) || (row->uploadOnly && !upload)) {
      problem = std::string(command) + ": unknown option " + std::string(name) +
                "; kavella --help lists the options";
      return false;
    }
    // Counted before the comparison: the second --note makes 2, which is allowed, the third makes
    // 3 and is refused.
    if (++counts[row - std::begin(kOptions)] > row->most) {
      // The wording knows limits of 1 and 2; a row with another limit needs its own.
      problem = std::string(name) +
                (row->most == 1 ? " is given more than once" : " is given more than twice");
      return false;
    }
    std::string_view value;
    if (!row->takesValue) {
      if (equals != std::string_view::npos) {
        problem = std::string(name) + " takes no value";
        return false;
      }
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is the value whatever it looks like, even "--quiet", and the step of i
      // keeps it from being read again as an option or a file.
      value = arguments[++i];
    } else {
      problem = std::string(name) + " needs a value";
      return false;
    }
    if (const std::string wrong = row->take(options, value); !wrong.empty()) {
      // The host's own problems name the option already.
      problem = wrong.starts_with(name)
                    ? wrong
                    : std::string(name) + " " + std::string(value) + ": " + wrong;
      return false;
    }
  }
  if (files.size() != 1) {
    problem = std::string(command) + " takes one FILE" +
              (files.empty() ? "" : ", not " + std::to_string(files.size()));
    return false;
  }
  options.file = files.front();
  return true;
}

namespace {

// "--name=WORD" for a line value that is set.
template <typename Value, std::size_t N>
void PutChoice(std::vector<std::string>& words, std::string_view name,
               const Choices<Value, N>& choices, const TransferOptions& options) {
  const std::optional<std::uint8_t>& index = options.*choices.index;
  // A place outside 1 to N has no word in the table and is left out rather than read past the
  // table's ends.
  if (!index || *index < 1 || *index > N) return;
  words.push_back(std::string(name).append("=").append(choices.table[*index - 1u].word));
}

void PutField(std::vector<std::string>& words, std::string_view name,
              const std::optional<std::string>& field) {
  // A field set to an empty text still gives "--model=", which reads back as set and empty; an
  // unset one gives no word.
  if (field) words.push_back(std::string(name) + "=" + *field);
}

}  // namespace

std::vector<std::string> TransferCommandLine(const TransferOptions& options) {
  std::vector<std::string> words = options.hostArguments;
  PutChoice(words, "--baud", kBaudRates, options);
  PutChoice(words, "--parity", kParities, options);
  PutChoice(words, "--bits", kDataBits, options);
  PutChoice(words, "--stop", kStopBits, options);
  // The default is left out, since reading starts from it: 120 gives no word, 90 gives
  // "--wait=90".
  if (options.waitSeconds != kDefaultWaitSeconds) {
    words.push_back("--wait=" + std::to_string(options.waitSeconds));
  }
  if (options.quiet) words.emplace_back("--quiet");
  if (options.force) words.emplace_back("--force");
  PutField(words, "--model", options.model);
  PutField(words, "--serial", options.serial);
  for (const std::string& note : options.notes) words.push_back("--note=" + note);
  PutField(words, "--date", options.date);
  // Without the "--" a file named "-x" would be read back as an option.
  if (options.file.starts_with("-")) words.emplace_back("--");
  words.push_back(options.file);
  return words;
}

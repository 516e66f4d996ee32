#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/key_codes.h"
#include "terminal/cp437.h"
#include "terminal/utf8.h"

namespace terminal {

using host::KeyCode;
using host::Keystroke;
using namespace host::key_codes;

namespace {

constexpr char kEsc = '\x1b';

constexpr KeyCode kNone = 0;

// Bracketed paste: the terminal sends pasted text between these two markers.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Longer than any key's sequence: a sequence that grows past it is dropped.
constexpr std::size_t kLongestSequence = 32;

// A key and what it gives with Shift and with Ctrl held. Shift leaves the cursor keys as they
// are, as on the PC; a combination the program has no code for gives kNone.
struct Key {
  KeyCode plain;
  KeyCode shifted;
  KeyCode control;
};

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
KeyCode WithModifier(const Key& key, int modifier) {
  switch (modifier) {
    case 1:
      return key.plain;
    case 2:
      return key.shifted;
    case 5:
      return key.control;
    default:
      return kNone;
  }
}

constexpr Key kUpKey = {kKeyUp, kKeyUp, kNone};
constexpr Key kDownKey = {kKeyDown, kKeyDown, kNone};
constexpr Key kRightKey = {kKeyRight, kKeyRight, kKeyCtrlRight};
constexpr Key kLeftKey = {kKeyLeft, kKeyLeft, kKeyCtrlLeft};
constexpr Key kHomeKey = {kKeyHome, kKeyHome, kKeyCtrlHome};
constexpr Key kEndKey = {kKeyEnd, kKeyEnd, kKeyCtrlEnd};
constexpr Key kF1Key = {kKeyF1, kNone, kNone};

// ESC [ number ~ (VT220 editing and function keys; 1/4 and 7/8 are Home/End of the Linux
// console, screen and rxvt, 11 is PuTTY's and rxvt's F1).
struct NumberedKey {
  int number;
  Key key;
};
constexpr NumberedKey kTildeKeys[] = {
    {1, kHomeKey},
    {2, {kKeyIns, kKeyIns, kNone}},
    {3, {kKeyDel, kKeyDel, kNone}},
    {4, kEndKey},
    {5, {kKeyPgUp, kKeyPgUp, kNone}},
    {6, {kKeyPgDn, kKeyPgDn, kNone}},
    {7, kHomeKey},
    {8, kEndKey},
    {11, kF1Key},
    {20, {kKeyF9, kNone, kNone}},
    {21, {kKeyF10, kNone, kNone}},
};

struct FinalKey {
  char final;
  Key key;
};

// The cursor keys, Home, End and F1 send the same final after ESC [ (normal cursor keys) as
// after ESC O (application cursor keys, VT100 PF1).
constexpr FinalKey kCursorKeys[] = {
    {'A', kUpKey},   {'B', kDownKey}, {'C', kRightKey}, {'D', kLeftKey},
    {'H', kHomeKey}, {'F', kEndKey},  {'P', kF1Key},
};

// The other finals of ESC [ final, ESC [ 1 ; modifier final and the older ESC [ modifier final.
constexpr FinalKey kCsiKeys[] = {
    {'Z', {kKeyShiftTab, kKeyShiftTab, kNone}},
    // rxvt's Shift-arrows.
    {'a', {kKeyUp, kKeyUp, kNone}},
    {'b', {kKeyDown, kKeyDown, kNone}},
    {'c', {kKeyRight, kKeyRight, kNone}},
    {'d', {kKeyLeft, kKeyLeft, kNone}},
};

// The other finals of ESC O final and ESC O modifier final (the numeric keypad in application
// mode).
constexpr FinalKey kSs3Keys[] = {
    // rxvt's Ctrl-arrows.
    {'c', {kKeyCtrlRight, kNone, kNone}},
    {'d', {kKeyCtrlLeft, kNone, kNone}},
    {'M', {kKeyEnter, kKeyEnter, kNone}},
    {'j', {'*', '*', kNone}},
    {'k', {'+', '+', kNone}},
    {'l', {',', ',', kNone}},
    {'m', {'-', '-', kNone}},
    {'n', {'.', '.', kNone}},
    {'o', {'/', '/', kNone}},
    {'p', {'0', '0', kNone}},
    {'q', {'1', '1', kNone}},
    {'r', {'2', '2', kNone}},
    {'s', {'3', '3', kNone}},
    {'t', {'4', '4', kNone}},
    {'u', {'5', '5', kNone}},
    {'v', {'6', '6', kNone}},
    {'w', {'7', '7', kNone}},
    {'x', {'8', '8', kNone}},
    {'y', {'9', '9', kNone}},
    {'X', {'=', '=', kNone}},
};

// The Linux console's ESC [ [ A to ESC [ [ E are F1 to F5.
constexpr FinalKey kLinuxFunctionKeys[] = {{'A', kF1Key}};

const Key* FindFinal(std::span<const FinalKey> table, char final) {
  auto found = std::find_if(table.begin(), table.end(),
                            [final](const FinalKey& entry) { return entry.final == final; });
  return found == table.end() ? nullptr : &found->key;
}

// A letter final: one of the cursor keys or one of the sequence's own.
const Key* FindLetter(std::span<const FinalKey> ownKeys, char final) {
  const Key* key = FindFinal(kCursorKeys, final);
  return key != nullptr ? key : FindFinal(ownKeys, final);
}

const Key* FindNumbered(int number) {
  auto found = std::find_if(std::begin(kTildeKeys), std::end(kTildeKeys),
                            [number](const NumberedKey& entry) { return entry.number == number; });
  return found == std::end(kTildeKeys) ? nullptr : &found->key;
}

// The numeric parameters of a sequence ("1;5" gives 1 and 5; an empty one is absent). None for
// private forms (mouse reports, answers to queries) and numbers out of range.
struct Parameters {
  std::array<int, 4> values{};
  int count = 0;
};

std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  int value = 0;
  bool digits = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      if (parameters.count == static_cast<int>(parameters.values.size())) return std::nullopt;
      parameters.values[parameters.count++] = digits ? value : 1;
      value = 0;
      digits = false;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      if (value > 9999) return std::nullopt;
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  return parameters;
}

// ESC [ 1 ; m X and ESC O m X carry the modifier last; the old one-parameter form ESC [ m X
// carries it alone.
KeyCode LetterKey(const Key* key, const Parameters& parameters) {
  if (key == nullptr || parameters.count > 2) return kNone;
  if (parameters.count == 2 && parameters.values[0] != 1) return kNone;
  const int modifier = parameters.count == 0 ? 1 : parameters.values[parameters.count - 1];
  return WithModifier(*key, modifier);
}

KeyCode CsiKey(const Parameters& parameters, char final) {
  if (final == '~' || final == '^' || final == '$') {
    if (parameters.count < 1 || parameters.count > 2) return kNone;
    const Key* key = FindNumbered(parameters.values[0]);
    if (key == nullptr) return kNone;
    if (final == '^') return parameters.count == 1 ? key->control : kNone;  // rxvt: Ctrl
    if (final == '$') return parameters.count == 1 ? key->shifted : kNone;  // rxvt: Shift
    return WithModifier(*key, parameters.count == 2 ? parameters.values[1] : 1);
  }
  return LetterKey(FindLetter(kCsiKeys, final), parameters);
}

enum class Outcome { Key, Dropped, Incomplete };

struct Step {
  Outcome outcome;
  std::size_t length;
  Keystroke key{};
};

Step KeyOrDropped(std::size_t length, Keystroke key) {
  return {key.None() ? Outcome::Dropped : Outcome::Key, length, key};
}

// A sequence cut off: held for more bytes, or dropped whole once no more come.
Step CutOff(std::size_t length, bool final) {
  return final ? Step{Outcome::Dropped, length} : Step{Outcome::Incomplete, 0};
}

bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
// '$' ends rxvt's Shift forms, so it counts as a final byte, not an intermediate.
bool IsIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F && byte != '$'; }

// ESC [ parameters intermediates final (ECMA-48 control sequence).
Step ControlSequenceStep(std::string_view input, bool final) {
  if (input.size() < 3) return CutOff(input.size(), final);
  if (input[2] == '[') {
    if (input.size() < 4) return CutOff(input.size(), final);
    const Key* key = FindFinal(kLinuxFunctionKeys, input[3]);
    return KeyOrDropped(4, key ? key->plain : kNone);
  }
  std::size_t i = 2;
  while (i < input.size() && IsParameterByte(input[i])) ++i;
  const std::size_t parametersEnd = i;
  while (i < input.size() && IsIntermediateByte(input[i])) ++i;
  if (i == input.size()) return CutOff(i, final);
  const unsigned char last = input[i];
  if (!IsFinalByte(last) && last != '$') return {Outcome::Dropped, i};  // broken off
  if (parametersEnd != i) return {Outcome::Dropped, i + 1};             // intermediates: not a key
  const auto parameters = ParseParameters(input.substr(2, parametersEnd - 2));
  return KeyOrDropped(i + 1, parameters ? CsiKey(*parameters, last) : kNone);
}

// ESC O modifier? final (single shift three).
Step SingleShiftStep(std::string_view input, bool final) {
  std::size_t i = 2;
  while (i < input.size() && ((input[i] >= '0' && input[i] <= '9') || input[i] == ';')) ++i;
  if (i == input.size()) return CutOff(i, final);
  const unsigned char last = input[i];
  if (!IsFinalByte(last)) return {Outcome::Dropped, i};
  const auto parameters = ParseParameters(input.substr(2, i - 2));
  return KeyOrDropped(i + 1,
                      parameters ? LetterKey(FindLetter(kSs3Keys, last), *parameters) : kNone);
}

// Built-in escape forms. An Esc that starts none of them is the Esc key, and what follows it is
// decoded on its own (Alt with a key sends Esc first).
Step BuiltInEscapeStep(std::string_view input, bool final) {
  if (input.size() == 1)
    return final ? Step{Outcome::Key, 1, kKeyEsc} : Step{Outcome::Incomplete, 0};
  if (input[1] == '[') return ControlSequenceStep(input, final);
  if (input[1] == 'O') return SingleShiftStep(input, final);
  return {Outcome::Key, 1, kKeyEsc};
}

Step Utf8Step(std::string_view input, bool final) {
  const Utf8Character character = DecodeUtf8(input);
  if (character.length == 0) return CutOff(1, final);
  if (!character.codePoint) return {Outcome::Dropped, character.length};
  // The PC's glyphs for the control codes are not typed as those codes: a typed arrow must not
  // become Esc (1Bh).
  const auto ch = UnicodeToCp437(*character.codePoint);
  return KeyOrDropped(character.length,
                      ch && *ch >= 0x80 ? Keystroke::Character(*ch) : Keystroke{});
}

// One ASCII byte: itself, except DEL (what most terminals send for Backspace) and NUL.
KeyCode AsciiKey(unsigned char byte) {
  if (byte == 0x7F) return kKeyBackspace;
  return byte;
}

// Inside a paste every byte is text: printable ASCII and UTF-8 characters become characters,
// and control characters (a newline among them, which must not act as Enter) and escape
// sequences are dropped; only the paste's end marker, which the decoder looks for first, ends
// it.
Step PastedStep(std::string_view input, bool final) {
  const unsigned char byte = input[0];
  if (byte == kEsc) {
    const Step sequence = BuiltInEscapeStep(input, final);
    if (sequence.outcome == Outcome::Incomplete) return sequence;
    return {Outcome::Dropped, sequence.length};
  }
  if (byte >= 0x80) {
    Step step = Utf8Step(input, final);
    step.key.MarkPasted();
    return step;
  }
  if (byte < 0x20 || byte == 0x7F) return {Outcome::Dropped, 1};
  return {Outcome::Key, 1, Keystroke::Character(byte, true)};
}

// The terminal database's sequences are matched first; a longer built-in match wins, and
// while the input could still grow into one of them it is held.
Step EscapeStep(const std::vector<std::pair<std::string, KeyCode>>& added, std::string_view input,
                bool final) {
  const Step builtIn = BuiltInEscapeStep(input, final);
  std::size_t longest = 0;
  KeyCode addedKey = kNone;
  bool longerPossible = false;
  for (const auto& [sequence, key] : added) {
    if (input.starts_with(sequence)) {
      if (sequence.size() > longest) {
        longest = sequence.size();
        addedKey = key;
      }
    } else if (sequence.size() > input.size() && sequence.starts_with(input)) {
      longerPossible = true;
    }
  }
  if (longest > 0 && (builtIn.outcome == Outcome::Incomplete || builtIn.length <= longest))
    return {Outcome::Key, longest, addedKey};
  if (longerPossible && !final) return {Outcome::Incomplete, 0};
  return builtIn;
}

constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", kKeyUp},       {"kcud1", kKeyDown},      {"kcub1", kKeyLeft},
    {"kcuf1", kKeyRight},    {"khome", kKeyHome},      {"kend", kKeyEnd},
    {"kpp", kKeyPgUp},       {"knp", kKeyPgDn},        {"kich1", kKeyIns},
    {"kdch1", kKeyDel},      {"kf1", kKeyF1},          {"kf9", kKeyF9},
    {"kf10", kKeyF10},       {"kcbt", kKeyShiftTab},   {"kent", kKeyEnter},
    {"kLFT5", kKeyCtrlLeft}, {"kRIT5", kKeyCtrlRight}, {"kHOM5", kKeyCtrlHome},
    {"kEND5", kKeyCtrlEnd},
};

}  // namespace

std::span<const NamedKey> TerminalDatabaseKeys() { return kNamedKeys; }

void KeyDecoder::AddSequence(std::string_view bytes, KeyCode key) {
  if (bytes.size() < 2 || bytes[0] != kEsc || key == kNone) return;
  added_.emplace_back(bytes, key);
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<Keystroke>& keys) {
  held_.append(bytes);
  Decode(false, keys);
}

void KeyDecoder::Flush(std::vector<Keystroke>& keys) {
  Decode(true, keys);
  discarding_ = false;
  pasting_ = false;
}

void KeyDecoder::Decode(bool final, std::vector<Keystroke>& keys) {
  const std::string_view input = held_;
  std::size_t pos = 0;
  while (pos < input.size()) {
    if (discarding_) {
      const unsigned char byte = input[pos];
      if (byte == kEsc) {
        discarding_ = false;
        continue;
      }
      ++pos;
      if (IsFinalByte(byte)) discarding_ = false;
      continue;
    }
    const std::string_view rest = input.substr(pos);
    Step step{Outcome::Dropped, 1};
    if (pasting_ && rest.starts_with(kPasteEnd)) {
      pasting_ = false;
      step = {Outcome::Dropped, kPasteEnd.size()};
    } else if (pasting_) {
      step = PastedStep(rest, final);
    } else if (rest.starts_with(kPasteStart)) {
      pasting_ = true;
      step = {Outcome::Dropped, kPasteStart.size()};
    } else if (rest[0] == kEsc) {
      step = EscapeStep(added_, rest, final);
    } else if (static_cast<unsigned char>(rest[0]) >= 0x80) {
      step = Utf8Step(rest, final);
    } else {
      step = KeyOrDropped(1, AsciiKey(rest[0]));
    }
    if (step.outcome == Outcome::Incomplete) {
      if (rest.size() > kLongestSequence) {
        discarding_ = true;
        pos = input.size();
      }
      break;
    }
    if (step.outcome == Outcome::Key) keys.push_back(step.key);
    pos += step.length;
  }
  held_.erase(0, pos);
}

std::vector<Keystroke> DecodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Keystroke> keys;
  decoder.Feed(bytes, keys);
  decoder.Flush(keys);
  return keys;
}

}  // namespace terminal

// The key decoder on any bytes a terminal may send. Findings: a sanitizer's report, the start
// of a sequence still held after Flush, and keys that depend on how the bytes were cut into
// reads: the same bytes fed whole and fed in pieces (without Flush between) give the same keys.
//
// The first byte: bits 0-2 the pieces' size (1-8), bit 3 two sequences of the terminal
// database added first, each [length][bytes] from the input (kKeyF1 and kKeyCtrlLeft); with
// them only the sanitizers and Flush are checked.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "host/key_codes.h"
#include "terminal/key_decoder.h"

namespace {

std::string_view Take(std::string_view& input, std::size_t count) {
  const std::string_view taken = input.substr(0, count);
  input.remove_prefix(taken.size());
  return taken;
}

// An escape sequence that runs on for more than 32 bytes without a final byte. Fed in pieces
// it is held until it is too long and then dropped up to its next final byte; fed whole, a
// byte that breaks it off ends it there and what follows is read as keys. Those inputs are
// checked for the sanitizers and Flush only.
bool HasOverlongSequence(std::string_view input) {
  constexpr std::size_t kLongestSequence = 32;
  for (std::size_t at = input.find('\x1b'); at != std::string_view::npos;
       at = input.find('\x1b', at + 1)) {
    std::size_t end = at + 2;
    while (end < input.size() && input[end] != '\x1b' && (input[end] < 0x40 || input[end] > 0x7E))
      ++end;
    if (end - at > kLongestSequence) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const auto options = static_cast<std::uint8_t>(Take(input, 1)[0]);
  const std::size_t piece = (options & 0x07u) + 1;
  terminal::KeyDecoder whole;
  terminal::KeyDecoder pieces;
  if ((options & 0x08u) != 0) {
    for (host::KeyCode key : {host::key_codes::kKeyF1, host::key_codes::kKeyCtrlLeft}) {
      const std::string_view length = Take(input, 1);
      const std::string_view sequence =
          Take(input, length.empty() ? 0 : static_cast<std::uint8_t>(length[0]) % 16);
      whole.AddSequence(sequence, key);
      pieces.AddSequence(sequence, key);
    }
  }
  std::vector<host::Keystroke> wholeKeys;
  whole.Feed(input, wholeKeys);
  whole.Flush(wholeKeys);
  std::vector<host::Keystroke> pieceKeys;
  for (std::string_view rest = input; !rest.empty();) pieces.Feed(Take(rest, piece), pieceKeys);
  pieces.Flush(pieceKeys);
  if (whole.Holding() || pieces.Holding()) fuzz::Fail("a sequence still held after Flush");
  // An added sequence that the built-in forms read as the start of a longer one is taken
  // at once at the end of a read but loses to the longer form within one; that case is left
  // out here (a terminal database names complete sequences).
  if ((options & 0x08u) != 0 || HasOverlongSequence(input)) return 0;
  if (wholeKeys != pieceKeys) fuzz::Fail("the keys depend on how the bytes were read");
  if (terminal::DecodeKeys(input) != wholeKeys)
    fuzz::Fail("DecodeKeys differs from Feed and Flush");
  return 0;
}

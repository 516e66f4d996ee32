#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_codes.h"

using namespace host::key_codes;

namespace {

using host::KeyCode;
using host::Keystroke;
using terminal::DecodeKeys;
using Keys = std::vector<Keystroke>;

// A typed character by its code (from 128 up a bare code names an extended key).
Keystroke Typed(std::uint8_t ch) { return Keystroke::Character(ch); }

// The characters of a paste.
Keys Pasted(std::string_view text) {
  Keys keys;
  for (const unsigned char ch : text) keys.push_back(Keystroke::Character(ch, true));
  return keys;
}

Keys Join(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

std::string Printable(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte == 0x1b) {
      text += "ESC ";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X ", byte);
      text += hex;
    } else {
      text += static_cast<char>(byte);
      text += ' ';
    }
  }
  return text;
}

struct KeyCase {
  const char* family;
  std::string bytes;
  Keys keys;
};

void ExpectDecoded(const std::vector<KeyCase>& cases) {
  for (const KeyCase& row : cases) {
    SCOPED_TRACE(std::string(row.family) + ": " + Printable(row.bytes));
    EXPECT_EQ(DecodeKeys(row.bytes), row.keys);
  }
}

TEST(KeyDecoder, TerminalFamiliesSequences) {
  ExpectDecoded({
      // xterm, normal and application cursor modes, and its modifier forms.
      {"xterm", "\x1b[A", {kKeyUp}},
      {"xterm", "\x1b[B", {kKeyDown}},
      {"xterm", "\x1b[C", {kKeyRight}},
      {"xterm", "\x1b[D", {kKeyLeft}},
      {"xterm", "\x1bOA", {kKeyUp}},
      {"xterm", "\x1bOD", {kKeyLeft}},
      {"xterm", "\x1b[H", {kKeyHome}},
      {"xterm", "\x1b[F", {kKeyEnd}},
      {"xterm", "\x1bOH", {kKeyHome}},
      {"xterm", "\x1bOF", {kKeyEnd}},
      {"xterm", "\x1b[1;5D", {kKeyCtrlLeft}},
      {"xterm", "\x1b[1;5C", {kKeyCtrlRight}},
      {"xterm", "\x1b[1;5H", {kKeyCtrlHome}},
      {"xterm", "\x1b[1;5F", {kKeyCtrlEnd}},
      {"xterm", "\x1b[1;2D", {kKeyLeft}},  // Shift leaves an arrow as it is
      {"xterm", "\x1b[1;2H", {kKeyHome}},
      {"xterm", "\x1b[Z", {kKeyShiftTab}},
      {"xterm", "\x1bOP", {kKeyF1}},
      {"xterm", "\x1b[20~", {kKeyF9}},
      {"xterm", "\x1b[21~", {kKeyF10}},
      {"xterm", "\x1b[2~", {kKeyIns}},
      {"xterm", "\x1b[3~", {kKeyDel}},
      {"xterm", "\x1b[5~", {kKeyPgUp}},
      {"xterm", "\x1b[6~", {kKeyPgDn}},
      {"xterm", "\x1b[3;2~", {kKeyDel}},
      {"old xterm", "\x1b[5D", {kKeyCtrlLeft}},
      {"old xterm", "\x1bO5C", {kKeyCtrlRight}},
      {"old xterm", "\x1bO5D", {kKeyCtrlLeft}},
      // tmux and screen send xterm's forms, with VT220 Home and End.
      {"tmux", "\x1b[1~", {kKeyHome}},
      {"tmux", "\x1b[4~", {kKeyEnd}},
      {"tmux", "\x1b[1;5D\x1b[1;5C", {kKeyCtrlLeft, kKeyCtrlRight}},
      {"screen", "\x1bOA\x1bOB", {kKeyUp, kKeyDown}},
      // The Linux console.
      {"linux", "\x1b[[A", {kKeyF1}},
      {"linux", "\x1b[1~", {kKeyHome}},
      {"linux", "\x1b[4~", {kKeyEnd}},
      {"linux", "\x1b[20~\x1b[21~", {kKeyF9, kKeyF10}},
      // PuTTY's function keys (ESC [ n ~ mode).
      {"putty", "\x1b[11~", {kKeyF1}},
      {"putty", "\x1b[20~", {kKeyF9}},
      {"putty", "\x1b[21~", {kKeyF10}},
      // rxvt.
      {"rxvt", "\x1b[7~", {kKeyHome}},
      {"rxvt", "\x1b[8~", {kKeyEnd}},
      {"rxvt", "\x1bOd", {kKeyCtrlLeft}},
      {"rxvt", "\x1bOc", {kKeyCtrlRight}},
      {"rxvt", "\x1b[7^", {kKeyCtrlHome}},
      {"rxvt", "\x1b[8^", {kKeyCtrlEnd}},
      {"rxvt", "\x1b[d", {kKeyLeft}},
      {"rxvt", "\x1b[3$", {kKeyDel}},
      // The numeric keypad in application mode.
      {"keypad", "\x1bOM", {kKeyEnter}},
      {"keypad", "\x1bOq\x1bOk", {'1', '+'}},
  });
}

TEST(KeyDecoder, ControlCharactersAndText) {
  ExpectDecoded({
      {"Backspace", "\x08", {kKeyBackspace}},
      {"Backspace as DEL", "\x7f", {kKeyBackspace}},
      {"Tab", "\t", {kKeyTab}},
      {"Enter", "\r", {kKeyEnter}},
      {"Ctrl-T", "\x14", {kKeyCtrlT}},
      {"Ctrl-Y", "\x19", {kKeyCtrlY}},
      {"Ctrl-C stays a key", "\x03", {3}},
      {"NUL has no code", std::string(1, '\0'), {}},
      {"lone Esc", "\x1b", {kKeyEsc}},
      {"two Esc", "\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"Alt-x as Esc and x", "\x1bx", {kKeyEsc, 'x'}},
      {"printable", "aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      {"keys between text", "a\x1b[Ab", {'a', kKeyUp, 'b'}},
  });
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  ExpectDecoded({
      {"e acute", "\xc3\xa9", {Typed(0x82)}},
      {"a umlaut", "\xc3\xa4", {Typed(0x84)}},
      {"sharp s", "\xc3\x9f", {Typed(0xE1)}},
      {"pound", "\xc2\xa3", {Typed(0x9C)}},
      {"box corner", "\xe2\x95\x94", {Typed(0xC9)}},
      {"full block", "\xe2\x96\x88", {Typed(0xDB)}},
      {"greek beta as sharp s", "\xce\xb2", {Typed(0xE1)}},
      {"A ring, the number of Shift-Tab's code", "\xc3\x85", {Typed(0x8F)}},
      {"euro has none", "\xe2\x82\xac", {}},
      {"emoji has none", "\xf0\x9f\x98\x80", {}},
      // The PC's glyphs of control codes are not typed as those codes.
      {"left arrow glyph", "\xe2\x86\x90", {}},
      {"bullet glyph", "\xe2\x80\xa2", {}},
      {"mixed",
       "a\xc3\xa9"
       "b",
       {'a', Typed(0x82), 'b'}},
  });
}

TEST(KeyDecoder, APasteGivesItsTextAsCharactersOnly) {
  ExpectDecoded({
      {"text", "\x1b[200~/home/user/dumps\x1b[201~", Pasted("/home/user/dumps")},
      {"UTF-8", "\x1b[200~\xc3\x85\xe2\x82\xac!\x1b[201~", Pasted("\x8F!")},
      // Newlines and tabs must not act as Enter and Tab; keys' sequences are no keys there.
      {"controls dropped", "\x1b[200~a\r\nb\tc\x7f\x1b\x1b[201~", Pasted("abc")},
      {"sequences dropped", "\x1b[200~a\x1bOP\x1b[21~\x1b[Ab\x1b[201~", Pasted("ab")},
      {"keys again after it", "x\x1b[200~y\x1b[201~\r\x1b[Z",
       Join(Join({'x'}, Pasted("y")), {kKeyEnter, kKeyShiftTab})},
      {"an empty paste", "\x1b[200~\x1b[201~\t", {kKeyTab}},
      {"a stray end marker is no key", "\x1b[201~a", {'a'}},
  });
}

TEST(KeyDecoder, APasteEndsAtItsEndMarkerInAnyPieceOrAtTheDelay) {
  terminal::KeyDecoder decoder;
  Keys keys;
  for (const char* piece : {"\x1b[20", "0~ab\xc3", "\x85\x1b[2", "01", "~\r"}) {
    decoder.Feed(piece, keys);
  }
  EXPECT_EQ(keys, Join(Pasted("ab\x8F"), {kKeyEnter}));
  EXPECT_FALSE(decoder.Holding());

  // A paste whose end never comes is over once the input pauses for the escape delay.
  keys.clear();
  decoder.Feed("\x1b[200~ab", keys);
  EXPECT_TRUE(decoder.Holding());
  decoder.Flush(keys);
  EXPECT_FALSE(decoder.Holding());
  decoder.Feed("\r", keys);
  EXPECT_EQ(keys, Join(Pasted("ab"), {kKeyEnter}));
}

TEST(KeyDecoder, BrokenInputIsDroppedAndDecodingGoesOn) {
  ExpectDecoded({
      {"stray continuation byte",
       "\x80"
       "a",
       {'a'}},
      {"invalid lead bytes",
       "\xff\xfe\xc0\xc1"
       "a",
       {'a'}},
      {"overlong slash",
       "\xc0\xaf"
       "a",
       {'a'}},
      {"surrogate",
       "\xed\xa0\x80"
       "a",
       {'a'}},
      {"past U+10FFFF",
       "\xf4\x90\x80\x80"
       "a",
       {'a'}},
      {"lead cut by ASCII",
       "\xc3"
       "a",
       {'a'}},
      {"lead cut at the end", "a\xe2\x95", {'a'}},
      {"unknown control sequence", "\x1b[99~a", {'a'}},
      {"unknown function key", "\x1b[15~\x1b[A", {kKeyUp}},
      {"Ctrl-Up has no code", "\x1b[1;5A", {}},
      {"Alt-Left has no code", "\x1b[1;3D", {}},
      {"Shift-F1 has no code", "\x1b[1;2P", {}},
      {"mouse report",
       "\x1b[<0;10;5M"
       "a",
       {'a'}},
      {"device answer", "\x1b[?1;2c", {}},
      {"sequence cut at the end", "\x1b[1;5", {}},
      {"sequence broken by a control", "\x1b[1\x03", {3}},
      {"8-bit CSI",
       "\x9b"
       "A",
       {'A'}},
      {"too many parameters", "\x1b[1;1;1;1;1D", {}},
      {"huge parameter", "\x1b[99999999999999999999~", {}},
  });
}

TEST(KeyDecoder, HoldsCutOffSequencesUntilTheRestOrTheDelay) {
  terminal::KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Holding());
  decoder.Feed("[1;", keys);
  decoder.Feed("5D", keys);
  EXPECT_EQ(keys, (Keys{kKeyCtrlLeft}));
  EXPECT_FALSE(decoder.Holding());

  decoder.Feed("\xc3", keys);
  decoder.Feed("\xa9", keys);
  EXPECT_EQ(keys, (Keys{kKeyCtrlLeft, Typed(0x82)}));

  // After the escape delay a held Esc is the key; a held sequence is dropped.
  keys.clear();
  decoder.Feed("\x1b", keys);
  decoder.Flush(keys);
  decoder.Feed("\x1b[2", keys);
  decoder.Flush(keys);
  decoder.Feed("a", keys);
  EXPECT_EQ(keys, (Keys{kKeyEsc, 'a'}));
}

TEST(KeyDecoder, DropsAnOverlongSequenceUpToItsEnd) {
  terminal::KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b[" + std::string(200, '1'), keys);
  decoder.Feed(std::string(200, ';'), keys);
  decoder.Feed("Da", keys);
  EXPECT_EQ(keys, (Keys{'a'}));
  EXPECT_FALSE(decoder.Holding());

  // An Esc ends the dropping too: it starts the next key.
  decoder.Feed("\x1b[" + std::string(100, '2'), keys);
  decoder.Feed("\x1b[A", keys);
  EXPECT_EQ(keys, (Keys{'a', kKeyUp}));
}

TEST(KeyDecoder, TerminalDatabaseSequencesComeFirst) {
  terminal::KeyDecoder decoder;
  decoder.AddSequence("\x1b\t", kKeyShiftTab);  // the Linux console's Shift-Tab in its database
  decoder.AddSequence("\x1bOw", kKeyF9);        // VT100 F9
  decoder.AddSequence("a", kKeyF10);            // not an escape sequence: ignored
  Keys keys;
  decoder.Feed(
      "\x1b\t\x1bOw"
      "a\x1bx",
      keys);
  decoder.Flush(keys);
  EXPECT_EQ(keys, (Keys{kKeyShiftTab, kKeyF9, 'a', kKeyEsc, 'x'}));
}

TEST(KeyDecoder, ByteNoiseNeverCrashes) {
  // Every byte pair and a pseudo-random stream, fed in odd pieces.
  terminal::KeyDecoder decoder;
  Keys keys;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      decoder.Feed(std::string{static_cast<char>(a), static_cast<char>(b)}, keys);
  unsigned state = 12345;
  std::string noise;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1103515245 + 12345;
    noise += static_cast<char>(state >> 16);
  }
  for (std::size_t i = 0; i < noise.size(); i += 7) decoder.Feed(noise.substr(i, 7), keys);
  decoder.Flush(keys);
  EXPECT_FALSE(decoder.Holding());
}

}  // namespace

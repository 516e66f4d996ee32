// How the wire trace writes bytes and gathers them into bursts: rows of bytes against their
// text, and rows of chunks as the port hands them over against the lines they make.
#include "trace/wire_trace_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trace {
namespace {

TEST(WireTraceFormat, BytesReadAsNamesTextAndHexCodes) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  const Row rows[] = {
      {"0296\x05", "0296<ENQ>"},
      {"\x02"
       "0A1\r",
       "<STX>0A1<CR>"},
      {"\x04\x06\x15", "<EOT><ACK><NAK>"},
      // Blanks, "<" and bytes outside printable ASCII stand as hex codes, so that the text
      // reads back exactly and no line ends in a blank an editor would drop.
      {"a b<c", "a<20h>b<3Ch>c"},
      {std::string("\x00\x1B\x7F\xFF", 4), "<00h><1Bh><7Fh><FFh>"},
  };
  for (const Row& row : rows) EXPECT_EQ(EncodeWireBytes(row.bytes), row.text) << row.text;
}

// Names and messages keep their line whole and read back exactly, and ordinary text (blanks,
// a "<" of its own, UTF-8) stands as it is.
TEST(WireTraceFormat, TextsReadAsThemselvesButForControlsAndNames) {
  struct Row {
    std::string text;
    std::string asText;
    std::string asWord;  // a field of the first line
  };
  const Row rows[] = {
      {"Data upload was successful", "Data upload was successful",
       "Data<20h>upload<20h>was<20h>successful"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9<20h>\xE2\x82\xAC"},
      {"a\nb\rc\td\x1B[1m\x7F", "a<0Ah>b<CR>c<09h>d<1Bh>[1m<7Fh>",
       "a<0Ah>b<CR>c<09h>d<1Bh>[1m<7Fh>"},
      {std::string("\x02\0", 2), "<STX><00h>", "<STX><00h>"},
      // Only a "<" that would read as a name takes its code.
      {"<Y> <STX> <1Bh> <1bh> <CR <", "<Y> <3Ch>STX> <3Ch>1Bh> <1bh> <CR <",
       "<Y><20h><3Ch>STX><20h><3Ch>1Bh><20h><1bh><20h><CR<20h><"},
      {"ends in a blank ", "ends in a blank<20h>", "ends<20h>in<20h>a<20h>blank<20h>"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EncodeTraceText(row.text), row.asText) << row.asText;
    EXPECT_EQ(EncodeTraceWord(row.text), row.asWord) << row.asWord;
  }
}

// A trace is read back, by the simulator among others: each parity keeps its letter, and the
// letter reads as that parity again.
TEST(WireTraceFormat, LinesReadAsSpeedDataBitsParityLetterAndStopBits) {
  struct Row {
    host::LineSettings line;
    std::string text;
  };
  const Row rows[] = {
      {{.baud = 9600, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}, "9600 8N1"},
      {{.baud = 4800, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 2}, "4800 7O2"},
      {{.baud = 600, .dataBits = 7, .parity = host::Parity::Even, .stopBits = 1}, "600 7E1"},
      {{.baud = 115200, .dataBits = 5, .parity = host::Parity::Mark, .stopBits = 1}, "115200 5M1"},
      {{.baud = 300, .dataBits = 6, .parity = host::Parity::Space, .stopBits = 2}, "300 6S2"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LineSettingsText(row.line), row.text);
    EXPECT_EQ(host::ParityOfLetter(row.text[row.text.size() - 2]), row.line.parity) << row.text;
  }
  for (const char letter : {'n', 'o', 'X', ' ', '\0'}) {
    EXPECT_EQ(host::ParityOfLetter(letter), std::nullopt) << int{letter};
  }
}

struct Chunk {
  WireDirection direction;
  std::uint64_t atUs;
  std::string bytes;
};

std::vector<std::string> LinesOf(const std::vector<Chunk>& chunks) {
  // 9600 7O1: ten bits, 1041 us a character; a burst ends after a gap of 30 ms.
  TraceBursts bursts(
      host::LineSettings{.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1});
  std::vector<std::string> lines;
  for (const Chunk& chunk : chunks) {
    if (auto line = bursts.Add(chunk.direction, chunk.atUs, chunk.bytes)) lines.push_back(*line);
  }
  if (auto line = bursts.Close()) lines.push_back(*line);
  return lines;
}

constexpr WireDirection kIn = WireDirection::FromRegister;
constexpr WireDirection kOut = WireDirection::ToRegister;

TEST(WireTraceFormat, ChunksGatherIntoBurstsTimedFromTheirFirstByte) {
  struct Row {
    const char* name;
    std::vector<Chunk> chunks;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"a block taken in two chunks, the second seen late, is one burst from the first byte",
       {{kIn, 300000, "\x02"}, {kIn, 450000, std::string(140, 'A')}},
       {"    298 ECR> <STX>" + std::string(140, 'A')}},
      {"a change of direction ends a burst",
       {{kIn, 10000, "0296\x05"}, {kOut, 12000, "\x06"}, {kIn, 13000, "\x04"}},
       {"      4 ECR> 0296<ENQ>", "     12 PC>  <ACK>", "     13 ECR> <EOT>"}},
      {"a pause longer than the gap starts another burst",
       {{kIn, 1000, "X"}, {kIn, 40000, "Y"}, {kIn, 60000, "Z"}},
       {"      0 ECR> X", "     38 ECR> YZ"}},
      {"a received burst starts no earlier than the line fell quiet",
       {{kOut, 0, std::string(10, '1')}, {kIn, 20000, std::string(15, '2')}},
       {"      0 PC>  " + std::string(10, '1'), "     10 ECR> " + std::string(15, '2')}},
      {"a burst beyond a thousand bytes goes on in another line",
       {{kIn, 0, std::string(1000, 'B')}, {kIn, 0, std::string(100, 'C')}},
       {"      0 ECR> " + std::string(1000, 'B'), "      0 ECR> " + std::string(100, 'C')}},
  };
  for (const Row& row : rows) EXPECT_EQ(LinesOf(row.chunks), row.lines) << row.name;
}

TEST(WireTraceFormat, IdleBurstEndsOnlyOnceItsGapHasPassed) {
  TraceBursts bursts(host::LineSettings{});
  EXPECT_FALSE(bursts.Add(kOut, 5000, "\x06"));
  const std::uint64_t ends = *bursts.EndsAtUs();
  EXPECT_FALSE(bursts.Idle(ends - 1));
  EXPECT_EQ(bursts.Idle(ends), "      5 PC>  <ACK>");
  EXPECT_FALSE(bursts.EndsAtUs());
}

}  // namespace
}  // namespace trace

// The shell's option reading written back: an accepted command line becomes the arguments that
// read back as the same options, in one form whatever form was typed.
#include "shell/transfer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/line_settings.h"
#include "shell/file_command_line.h"
#include "tests/support/line_settings_print.h"

namespace {

// Keeps the words of one command line together with a pointer to each word's characters. View
// hands out the address of the pointer array, so it is good only while the object lives; a
// temporary written inside a call lasts until the full expression ends, which covers the reading.
struct Arguments {
  explicit Arguments(std::vector<std::string> given) : words(std::move(given)) {
    // The loop goes by reference so that each pointer leads into the member's own string. Adding
    // to words afterwards could move the strings and leave the pointers dangling.
    for (std::string& word : words) pointers.push_back(word.data());
  }
  CommandArguments View() const { return {pointers.data(), pointers.size()}; }

  std::vector<std::string> words;
  std::vector<char*> pointers;
};

TEST(TransferCommandLine, ReadsBackAsTheOptionsItWasWrittenFrom) {
  // The first row's last argument is split at its first equals sign, so --serial=a=b has the value
  // a=b, written A=B. In the second, --wait 0120 leaves no word behind. In the third, the -- after
  // --date is that option's value, while the -- written before the file "-" ends the options.
  const struct {
    LinkDirection direction;
    std::vector<std::string> typed;
    std::vector<std::string> written;
  } rows[] = {
      {LinkDirection::Upload,
       {"--model", "er-3100", "--note", "till two", "--note=", "shop.DMP", "--serial=a=b"},
       {"--model=ER-3100", "--serial=A=B", "--note=till two", "--note=", "shop.DMP"}},
      {LinkDirection::Download,
       {"--parity", "EVEN", "--stop=2", "--port", "COM2", "--trace=t", "--wait", "0120", "--",
        "-x.DMP"},
       {"--port=COM2", "--trace=t", "--parity=even", "--stop=2", "--", "-x.DMP"}},
      {LinkDirection::Upload,
       {"-", "--wait=0", "--quiet", "--force", "--date", "--", "--bits", "7", "--baud", "600"},
       {"--baud=600", "--bits=7", "--wait=0", "--quiet", "--force", "--date=--", "--", "-"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.front());
    TransferOptions options;
    std::string problem;
    ASSERT_TRUE(ReadTransferOptions(Arguments(row.typed).View(), row.direction, options, problem))
        << problem;
    const std::vector<std::string> written = TransferCommandLine(options);
    EXPECT_EQ(written, row.written);
    TransferOptions again;
    ASSERT_TRUE(ReadTransferOptions(Arguments(written).View(), row.direction, again, problem))
        << problem;
    // Equal options show that a word left out of the written form, such as the second row's
    // --wait, comes back by itself.
    EXPECT_TRUE(again == options);
  }
}

// Each word of the line options stands for its own value, the configuration's index of it
// translated as for the driver: words and values that were swapped (odd for even) show here.
TEST(TransferOptions, EachLineWordSetsItsValue) {
  using host::Parity;
  // A setting that a row does not type is expected at its default: --baud=2400 with --parity=even
  // still gives 7 data bits and 1 stop bit.
  const struct {
    std::vector<std::string> typed;
    host::LineSettings line;
  } rows[] = {
      {{"--baud=9600", "--parity=none", "--bits=7", "--stop=1"}, {9600, 7, Parity::None, 1}},
      {{"--baud=4800", "--parity=odd", "--bits=8", "--stop=2"}, {4800, 8, Parity::Odd, 2}},
      {{"--baud=2400", "--parity=even"}, {2400, 7, Parity::Even, 1}},
      {{"--baud=1200"}, {1200, 7, Parity::Odd, 1}},
      {{"--baud=600"}, {600, 7, Parity::Odd, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.front());
    std::vector<std::string> words = row.typed;
    words.emplace_back("shop.DMP");
    TransferOptions options;
    std::string problem;
    ASSERT_TRUE(
        ReadTransferOptions(Arguments(words).View(), LinkDirection::Download, options, problem))
        << problem;
    ConfigRecord record = DefaultConfigRecord();
    // An option that was not typed holds no value, so value_or keeps what the default record has.
    record.baudRateIndex = options.baudRateIndex.value_or(record.baudRateIndex);
    record.parityIndex = options.parityIndex.value_or(record.parityIndex);
    record.wordLengthIndex = options.wordLengthIndex.value_or(record.wordLengthIndex);
    record.stopBits = options.stopBits.value_or(record.stopBits);
    EXPECT_EQ(TranslateLineSettings(record).line, row.line);
  }
}

// What the user is told of a value that is none of the words: the words themselves.
TEST(TransferOptions, AnotherValueIsToldTheWords) {
  // A value typed as its own word and one joined by an equals sign are both reported with a space
  // between option and value.
  const struct {
    std::vector<std::string> typed;
    std::string problem;
  } rows[] = {
      {{"--bits", "9"}, "--bits 9: the data bits are 7 or 8"},
      {{"--stop=1.5"}, "--stop 1.5: the stop bits are 1 or 2"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> words = row.typed;
    words.emplace_back("shop.DMP");
    TransferOptions options;
    std::string problem;
    EXPECT_FALSE(
        ReadTransferOptions(Arguments(words).View(), LinkDirection::Upload, options, problem));
    EXPECT_EQ(problem, row.problem);
  }
}

TEST(FileCommandLineWords, PutTheDashesBeforeFilesThatWouldReadAsOptions) {
  // In the first row --json is still an option after a file name and is written ahead of it. In
  // the second, everything after the first -- is a file, even --json and another --, so the
  // written form has to begin with -- too.
  const struct {
    std::vector<std::string> typed;
    std::vector<std::string> written;
  } rows[] = {
      {{"a.DMP", "--json", "-"}, {"--json", "a.DMP", "-"}},
      {{"--", "--json", "--"}, {"--", "--json", "--"}},
      {{"--", "-b.DMP"}, {"--", "-b.DMP"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.front());
    std::string problem;
    const auto line = ReadFileCommandLine("info", Arguments(row.typed).View(), "--json", problem);
    ASSERT_TRUE(line) << problem;
    const std::vector<std::string> written = FileCommandLineWords(*line, "--json");
    EXPECT_EQ(written, row.written);
    // The first reading is known to have succeeded, so a second one that failed would also compare
    // unequal.
    EXPECT_EQ(ReadFileCommandLine("info", Arguments(written).View(), "--json", problem), line);
  }
}

}  // namespace

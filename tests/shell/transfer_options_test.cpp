// The shell's option reading written back: an accepted command line becomes the arguments that
// read back as the same options, in one form whatever form was typed.
#include "shell/transfer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/file_command_line.h"

namespace {

struct Arguments {
  explicit Arguments(std::vector<std::string> given) : words(std::move(given)) {
    for (std::string& word : words) pointers.push_back(word.data());
  }
  CommandArguments View() const { return {pointers.data(), pointers.size()}; }

  std::vector<std::string> words;
  std::vector<char*> pointers;
};

TEST(TransferCommandLine, ReadsBackAsTheOptionsItWasWrittenFrom) {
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
    EXPECT_TRUE(again == options);
  }
}

TEST(FileCommandLineWords, PutTheDashesBeforeFilesThatWouldReadAsOptions) {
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
    EXPECT_EQ(ReadFileCommandLine("info", Arguments(written).View(), "--json", problem), line);
  }
}

}  // namespace

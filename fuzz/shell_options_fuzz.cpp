// The shell commands' option reading on any command line: the options of upload and download,
// and the file names and switch of info and diff. The input's first byte picks the command;
// the rest, cut at each 00h, are its arguments, as the system passes them. Findings: a
// sanitizer's report, a refusal without a word to tell, and an accepted command line that,
// written back (TransferCommandLine, FileCommandLineWords), is refused or reads back otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "shell/file_command_line.h"
#include "shell/transfer_options.h"

namespace {

// The system's form of a command line: the words, each ended by 00h.
struct Arguments {
  explicit Arguments(std::vector<std::string> given) : words(std::move(given)) {
    for (std::string& word : words) pointers.push_back(word.data());
  }
  CommandArguments View() const { return {pointers.data(), pointers.size()}; }

  std::vector<std::string> words;
  std::vector<char*> pointers;
};

void PrintWords(const char* what, const std::vector<std::string>& words) {
  std::fprintf(stderr, "%s:", what);
  for (const std::string& word : words) fuzz::PrintBytes("", word);
}

void CheckTransfer(LinkDirection direction, const std::vector<std::string>& words) {
  TransferOptions options;
  std::string problem;
  if (!ReadTransferOptions(Arguments(words).View(), direction, options, problem)) {
    if (problem.empty()) fuzz::Fail("a command line was refused without a word to tell");
    return;
  }
  const std::vector<std::string> written = TransferCommandLine(options);
  TransferOptions again;
  if (!ReadTransferOptions(Arguments(written).View(), direction, again, problem)) {
    PrintWords("written back", written);
    std::fprintf(stderr, "refused: %s\n", problem.c_str());
    fuzz::Fail("the options written back were refused");
  }
  if (!(again == options)) {
    PrintWords("written back", written);
    fuzz::Fail("the options written back read back otherwise");
  }
}

void CheckFiles(std::string_view command, std::string_view switchName,
                const std::vector<std::string>& words) {
  std::string problem;
  const std::optional<FileCommandLine> line =
      ReadFileCommandLine(command, Arguments(words).View(), switchName, problem);
  if (!line) {
    if (problem.empty()) fuzz::Fail("a command line was refused without a word to tell");
    return;
  }
  const std::vector<std::string> written = FileCommandLineWords(*line, switchName);
  const std::optional<FileCommandLine> again =
      ReadFileCommandLine(command, Arguments(written).View(), switchName, problem);
  if (!again || !(*again == *line)) {
    PrintWords("written back", written);
    fuzz::Fail("the file command line written back reads back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> words;
  if (!text.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = text.find('\0', start);
      words.emplace_back(text.substr(start, end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  switch (data[0] % 4) {
    case 0:
      CheckTransfer(LinkDirection::Upload, words);
      break;
    case 1:
      CheckTransfer(LinkDirection::Download, words);
      break;
    case 2:
      CheckFiles("info", "--json", words);
      break;
    default:
      CheckFiles("diff", "--all", words);
      break;
  }
  return 0;
}

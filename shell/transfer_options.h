// The command line of "kavella upload FILE" and "kavella download FILE": the dump file, the
// line for this run, how long to wait for the register, how much to say, and for an upload the
// header's fields. Long options only, "--name VALUE" or "--name=VALUE".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/link_outcome.h"
#include "shell/shell_command.h"

constexpr unsigned kDefaultWaitSeconds = 120;

struct TransferOptions {
  std::string file;
  // "--port VALUE" and "--trace VALUE" as given, for the command line that the full screen
  // reads too.
  std::vector<std::string> hostArguments;
  // The configuration's indexes for the line, where an option sets them.
  std::optional<std::uint8_t> baudRateIndex;
  std::optional<std::uint8_t> parityIndex;
  std::optional<std::uint8_t> wordLengthIndex;
  std::optional<std::uint8_t> stopBits;
  unsigned waitSeconds = kDefaultWaitSeconds;
  bool quiet = false;
  // Upload only.
  bool force = false;
  std::optional<std::string> model;
  std::optional<std::string> serial;
  std::optional<std::string> date;
  std::vector<std::string> notes;

  bool operator==(const TransferOptions&) const = default;
};

// Reads the arguments after the command's name. False with the one line to tell the user
// ("--baud 9601: the rates are ...") for an unknown option, a bad or missing value, an option
// given too often, an option of the other command, or not exactly one FILE.
[[nodiscard]] bool ReadTransferOptions(CommandArguments arguments, LinkDirection direction,
                                       TransferOptions& options, std::string& problem);

// The arguments after the command's name that read back as these options: each option that
// is set, as "--name=VALUE" (the line's values as Setup offers them), then FILE, after "--"
// where it starts with "-".
std::vector<std::string> TransferCommandLine(const TransferOptions& options);

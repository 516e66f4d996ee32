#include "app/usage.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr char kVersionText[] = "Kavella 1.10\n";
static_assert(std::string_view(kVersionText).starts_with(kProgramVersion));

constexpr char kUsageText[] = R"(Usage: kavella [/S] [/B] [/C] [--port DEVICE] [--trace FILE]
       kavella --help | --version

Kavella links this PC to a Sharp type-I cash register (ER-3100, ER-3110,
ER-2910) over a serial port: it uploads the register's memory into a dump file,
downloads a dump file back into the register, and sets up the line. It takes
over a terminal of at least 80 columns and 25 rows; Esc, then Y, quits.

Options; the slash options in any case, anywhere on the command line:
  /S              sound effects on
  /B              monochrome colours on a colour terminal
  /C              snow check of old colour adapters (no effect on a terminal)
  --port DEVICE   use DEVICE for the configured port in this run, whichever
                  port Setup chooses, before its KAVELLA_COMn; never saved.
                  Also --port=DEVICE; --port COM2 is the device COM2 stands for
  --trace FILE    append every transfer's bytes on the line, and what the
                  screen said of them, to FILE (also KAVELLA_TRACE=FILE): the
                  wire trace to send with a support request
  --help, -h      this text
  --version       the version

Serial ports: COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3. The variables
KAVELLA_COM1 to KAVELLA_COM4 name another device for a port, for instance
  KAVELLA_COM1=/dev/ttyUSB0 kavella
Opening a serial device takes membership of its group (dialout on Debian).
When the port's device is missing, Kavella names the serial devices that are
there (/dev/serial/by-id, else ttyUSB, ttyACM and the ttyS with a UART).

Configuration: KAVELLA.CFG beside the program. When there is none and the
program's directory cannot be written, $XDG_CONFIG_HOME/kavella/KAVELLA.CFG
(~/.config/kavella/KAVELLA.CFG when XDG_CONFIG_HOME is unset), made on the
first save.

More in the manual page: man kavella
)";

bool Print(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) Complain("cannot write to standard output");
  return written;
}

}  // namespace

void Complain(std::string_view text) {
  const std::string line = "kavella: " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

std::optional<int> AnswerUsageOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    const char* answer = nullptr;
    if (argument == "--help" || argument == "-h") answer = kUsageText;
    if (argument == "--version") answer = kVersionText;
    if (answer != nullptr) return Print(answer) ? 0 : 1;
  }
  return std::nullopt;
}

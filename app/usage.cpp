/*
 * Answers a request for help or for the version before the rest of the program starts, and turns
 * the result into an exit code. The arguments are scanned in order and the first match decides.
 * The help answer is put together from a fixed text, a line about the configuration file worked
 * out at that moment, and a closing pointer to the manual. Both answers go through one print
 * function, which reports a failed write.
 */
#include "app/usage.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "host/files.h"
#include "shell/complaint.h"

namespace {

constexpr char kVersionText[] = "Kavella 1.10\n";
// Ties the printed version to kProgramVersion: changing only one of them so that they no longer
// agree stops the build. A prefix test is used because the printed text also carries a line end.
static_assert(std::string_view(kVersionText).starts_with(kProgramVersion));

// A raw string, printed exactly as laid out here, line breaks included. Its last line, "In use:",
// has to stay last because the line from ConfigFileLine is printed straight after it. Defaults and
// exit codes are plain words here, so a change to them elsewhere must be copied in by hand.
constexpr char kUsageText[] = R"(Usage: kavella [/S] [/B] [/C] [--port DEVICE] [--trace FILE]
       kavella upload [OPTIONS] FILE
       kavella download [OPTIONS] FILE
       kavella info [--json] FILE...
       kavella diff [--all] A B
       kavella ports
       kavella --help | --version

Kavella links this PC to a Sharp type-I cash register (ER-3100, ER-3110,
ER-2910) over a serial port: it uploads the register's memory into a dump file,
downloads a dump file back into the register, and sets up the line. It takes
over a terminal of at least 80 columns and 25 rows; Esc, then Y, quits.
First backup: kavella ports lists the serial devices; with one of them,
  kavella upload --port DEVICE FILE  stores the register's memory in FILE.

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

Commands, without the full screen (messages and progress on standard error):
  upload FILE     store the register's program and data in a new dump file
  download FILE   send a dump file's records back into the register
  info FILE...    each file's header (model, serial number, date, notes,
                  version), record count, size and what is wrong with it;
                  --json: one JSON object a line
  diff A B        the records of B that differ from those of A, with the
                  changed bytes (20 a record, all with --all), the records
                  only in one, the headers apart
  ports           the serial devices: the COM port each stands for, its driver,
                  another program's hold, whether you may open it, its by-id
                  names (0 listed, 4 none)
Options of upload and download (also --name=VALUE):
  --port DEVICE|COMn   the port's device for this run, as above; COMn: that
                  port itself for this run
  --baud 9600|4800|2400|1200|600, --parity none|odd|even, --bits 7|8,
  --stop 1|2      the line for this run, over the configuration; never saved
  --trace FILE    append the transfer's wire trace to FILE
  --wait SECONDS  wait this long for the register to begin (default 120)
  --quiet         nothing on success; a failure's messages only
  --force         upload: overwrite an existing FILE
  --model TEXT, --serial TEXT, --date TEXT, --note TEXT (twice)
                  upload: the header's fields; else Setup's defaults and today
Exit status of upload and download: 0 success, 2 bad command line, 3 file
trouble, 4 port trouble, 5 timed out, 6 too many retries or errors,
7 cancelled (Ctrl-C, SIGTERM, SIGHUP), 8 the line or the register answered
wrongly (the cause is told). Of info: 0 all sound, 1 one or more
damaged, 2 bad command line or an unreadable file. Of diff: 0 the same
records, 1 they differ, 2 bad command line or trouble.

Serial ports: COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3. The variables
KAVELLA_COM1 to KAVELLA_COM4 name another device for a port, for instance
  KAVELLA_COM1=/dev/ttyUSB0 kavella
Opening a serial device takes membership of its group (dialout on Debian).
When the port's device is missing, Kavella names the serial devices that are
there (/dev/serial/by-id, else ttyUSB, ttyACM and the ttyS with a UART).
A device that another program holds (exclusive mode, or a live LCK..NAME in
/var/lock or /run/lock) is left to it, also by root; Kavella writes its own
lock file there while it holds a port.

Configuration: KAVELLA.CFG beside the program. When there is none and the
program is installed (in a bin directory, or one it cannot write),
$XDG_CONFIG_HOME/kavella/KAVELLA.CFG (~/.config/kavella/KAVELLA.CFG when
XDG_CONFIG_HOME is unset), made on the first save. In use:
)";

// The leading line break leaves a blank line after the configuration file's name.
constexpr char kManualText[] = "\nMore in the manual page: man kavella\n";

// The configuration file this run reads and saves, and whether it is there yet.
std::string ConfigFileLine() {
  // The name is asked for on each call, so the help shows the file that applies to this run. A
  // missing file is no error; its name is printed with " (none yet)" after it.
  const std::string name = ConfigFileName();
  return "  " + name + (host::PathExists(name) ? "" : " (none yet)") + "\n";
}

bool Print(const std::string& text) {
  // Output to a file or pipe is buffered, so fputs can succeed although nothing has been written
  // yet. The flush brings a failure such as a full disk to light here, while the exit code can
  // still tell of it. If fputs fails, the flush is skipped.
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) Complain("cannot write to standard output");
  return written;
}

}  // namespace

// An answer of 0 is still a value, so main must test whether there is one, not whether it is
// nonzero. With "--version --help" only the version is printed, as the first match returns.
// Without arguments the loop does not run and the result is empty.
std::optional<int> AnswerUsageOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // After "--" the commands take every word as a file name.
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      // The std::string from ConfigFileLine in the middle is what lets + join the two character
      // arrays. The file is looked up only when help is asked for.
      return Print(kUsageText + ConfigFileLine() + kManualText) ? 0 : 1;
    }
    if (argument == "--version") return Print(kVersionText) ? 0 : 1;
  }
  return std::nullopt;
}

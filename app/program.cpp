#include "app/program.h"

#include <string>

#include "app/fatal_error_report.h"
#include "app/main_menu.h"
#include "config/config_file.h"
#include "controls/menu.h"
#include "host/command_line.h"
#include "host/real_clock.h"
#include "host/run_time.h"
#include "host/seams.h"
#include "screen/colour_scheme.h"
#include "screen/message_box.h"
#include "screen/sound.h"
#include "screen/video.h"
#include "shell/complaint.h"
#include "shell/trace_option.h"
#include "system/country_info.h"
#include "system/dos_services.h"
#include "terminal/ncurses_terminal.h"

namespace {

// The normal way out, after the shutdown or when the program found no terminal to start on:
// the user's screen comes back, before main returns and the static objects go (the screens
// that opened a port have closed it on every way out). After a run-time error none of it
// runs: the error may have struck amid the screen's own state, and the run time has already
// put the terminal and the lines back without locks.
// A trace file that could not be written is told on the user's screen, which the full screen
// would cover.
void CloseDown() {
  if (host::RunTimeErrorRaised()) return;
  ScreenDone();
  TellTraceWriteFailure();
}

}  // namespace

void EnterProgram(int argc, char** argv) {
  static terminal::NcursesTerminal terminal;
  static host::RealClock clock;
  host::UseTerminal(terminal);
  host::UseClock(clock);
  host::SetCommandLine(argc, argv);
  // As a terminal that cannot be used: one line on standard error before anything is taken.
  if (const std::string problem = host::CommandLineProblem(); !problem.empty()) {
    Complain(problem);
    host::Halt(1);
  }
  if (!OpenRequestedTrace()) host::Halt(1);
  // The heap policy: operator new stops the program with error 203, and the window, menu and
  // list code allocate with a null result to stop with their own codes.
  host::InstallFaultHandlers();
  // The report first: after a run-time error it is drawn while the terminal is still the
  // program's, and CloseDown then leaves everything that locks or waits alone.
  host::SetExitProcedures({FatalErrorReport, CloseDown});
}

bool StartUp() {
  // Neither Ctrl-C nor Ctrl-Break can end the program: the screen takes the terminal's input
  // raw, without its signal keys. A terminal has no Print Screen key to lock.
  if (!ScreenInit()) {
    // Nothing has touched the terminal.
    const std::string problem = host::TheTerminal().Problem();
    Complain(problem.empty() ? "no usable terminal" : problem);
    return false;
  }
  ChooseColourScheme();
  CreateCountryInfo();
  SoundEffects = OptionGiven("/S");
  // "/C", the snow check of old colour adapters, stays accepted: the command line is the
  // system's. A terminal has no retrace to wait for, so nothing reads it.
  ShowBanner();
  BuildMainMenu();
  LoadConfiguration(MessageBox);
  return true;
}

void ShutDown() {
  DisposeMenu();
  ReleaseCountryInfo();
  ScreenDone();
}

int RunProgram(int argc, char** argv) {
  EnterProgram(argc, argv);
  try {
    if (!StartUp()) return host::EndProgram(1);
    MainLoop();
  } catch (const host::EndOfProgram&) {
    // Ended from outside: the way here removed an upload's incomplete file; the shutdown and
    // the exit procedures do the rest, as after Quit.
  }
  ShutDown();
  return host::EndProgram(0);
}

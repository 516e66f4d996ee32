// The seams the program runs on. main installs the real ones; tests install in-memory ones.
#pragma once

#include "host/clock.h"
#include "host/terminal.h"

namespace host {

Terminal& TheTerminal();
Clock& TheClock();

void UseTerminal(Terminal& terminal);
void UseClock(Clock& clock);

// Shows the text memory on the terminal: called whenever the program is about to wait.
void ShowScreen();

}  // namespace host

// The main screen: the banner, the main menu bar with Upload, Download, Setup and Quit, the
// main loop and the quit menu.
#pragma once

#include "host/key_queue.h"

void ShowBanner();
// Creates the main menu (the program's only bar menu) and draws it.
void BuildMainMenu();
void MainLoop();
// Runs the quit menu; Key is set to 0 when the user stays.
void QuitMenu(host::KeyCode& key);

#include "app/main_menu.h"

// Stand-ins until the menus exist: the program starts, shows nothing more and ends.
void ShowBanner() {}
void BuildMainMenu() {}
void MainLoop() {}
void QuitMenu(host::KeyCode& key) { key = 0; }

// The configuration file KAVELLA.CFG: loading it at start-up and saving it from the Setup
// dialog.
//
// Where the file lives, decided afresh at each load and save:
// 1. A KAVELLA.CFG beside the program (anything of that name) is read and saved there, so a
//    copy of the program in a folder of its own keeps its configuration with it.
// 2. Otherwise, for a program that is not installed (not in a "bin" directory, and in one it
//    can write: the build tree, a copy in a folder of its own), nothing is read (the built-in
//    defaults stay) and the file is saved beside the program.
// 3. Otherwise (an installed program) the file is KAVELLA.CFG in the user's configuration
//    folder, $XDG_CONFIG_HOME/kavella/ or ~/.config/kavella/: read when it is there, saved
//    there, the folder made by the first save. Without such a folder (no HOME) the program's
//    directory stays the home.
#pragma once

#include <functional>
#include <string>

#include "text/text.h"

// Where the configuration file's messages go: a message box on the full screen, standard
// error from the shell.
using ConfigTell = std::function<void(const std::string& message)>;

// The home's directory (above) followed by "KAVELLA.CFG".
std::string ConfigFileName();

// Replaces the configuration from the file when it is there and sound; a damaged or
// unreadable file is reported through tell and the built-in defaults stay.
void LoadConfiguration(const ConfigTell& tell);

// Writes the configuration to the file and tells the user the outcome through tell.
// The file is replaced whole or not at all: a failed save leaves the previous file as it was.
void SaveConfiguration(const ConfigTell& tell);

// The configuration file KAVELLA.CFG beside the program: loading it at start-up, saving it
// from the Setup dialog, and the diskette prompt that file accesses share.
#pragma once

#include <string>

#include "screen/text.h"

// The program's own directory followed by "KAVELLA.CFG".
std::string ConfigFileName();

// Replaces the configuration from the file when it is there and sound; a damaged or
// unreadable file is reported in a message box and the built-in defaults stay.
void LoadConfiguration();

// Writes the configuration to the file and tells the user the outcome in a message box.
// The file is replaced whole or not at all: a failed save leaves the previous file as it was.
void SaveConfiguration();

// On a machine with one diskette drive, asks for the diskette that is to act as the drive
// the path names; this host has no diskette drives, so it never asks.
void PromptForDiskette(const ShortString& path);

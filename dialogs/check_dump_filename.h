// The test that a dump filename typed into a dialog names a file: not a device, not nothing.
#pragma once

#include "text/text.h"

// The built-in default dump filename.
constexpr char kDefaultDumpFilename[] = "KAVELLA";

// Name, or "KAVELLA" after a message box when name is a reserved DOS device name (dump files
// stay usable on DOS and Windows) or empty or blank (it would make the hidden file ".DMP").
std::string CheckDumpFilename(const std::string& name);

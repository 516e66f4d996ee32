// The one line on standard error that a command-line program gives for what stops it, named as
// Unix tools name their complaints.
#pragma once

#include <string_view>

// "kavella: " and text on standard error.
void Complain(std::string_view text);

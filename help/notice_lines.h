// The two notice lines of the banner and the About box. They are kept scrambled in the
// program, each byte combined (exclusive or) with a value of its own line, and recovered each
// time they are shown.
#pragma once

#include "text/text.h"

// 62 characters.
std::string FirstNoticeLine();
// 58 characters.
std::string SecondNoticeLine();

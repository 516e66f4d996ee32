// The sets of characters that the dialogs' input lines take.
#pragma once

#include "controls/input_line.h"

// Blank to 7Fh.
const CharSet& PrintableChars();
// 21h to 7Fh without the double quote, * + , . / : ; < = > ? [ \ ] and the vertical bar.
const CharSet& FileNameChars();
// FileNameChars with ".", ":", "\" and "/", this host's path separator.
const CharSet& PathChars();
// The digits and "-".
const CharSet& DateChars();
// The digits and X, Y, x, y.
const CharSet& SerialChars();

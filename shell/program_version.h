// The program's name and version, as --version, the shell commands and the wire trace give it.
#pragma once

inline constexpr char kProgramVersion[] = "Kavella 1.10";

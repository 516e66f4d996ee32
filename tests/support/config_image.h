// A configuration file's 150 bytes as the program tests write them beside the program, spelled
// out byte for byte so that they do not lean on the program's own idea of the record.
#pragma once

#include <string>

namespace e2e {

// A sound image: signature, version 266, the default texts and line with the serial port
// `serialPort`, and the check byte that makes the sum of all 150 bytes zero.
std::string SoundConfiguration(int serialPort = 1);
// A sound image whose line has this parity index (1 none, 2 odd, 3 even) and word length
// index (1 for 7 data bits, 2 for 8).
std::string LineConfiguration(int parityIndex, int wordLengthIndex);
// The image with its check byte made right again, after a test has changed its bytes.
std::string Resealed(std::string image);

}  // namespace e2e

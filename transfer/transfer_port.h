// The configured serial port as both transfer screens take it into use: the test that a UART
// answers there, and opening it with its rings and the line the configuration asks for. Each
// step tells the user itself when it fails.
#pragma once

#include <cstdint>

// The port of the configuration, 1 to 4 (COM1 when the record holds something else).
std::uint8_t ConfiguredPort();
// True when a UART answers at the configured port; otherwise shows "Error in Setup, port COMn
// has not been detected".
bool DetectConfiguredPort();
// Opens the configured port with 256-byte rings and sets its line from the configuration;
// otherwise shows "Error initialising port COMn" and gives false.
bool OpenConfiguredPort();

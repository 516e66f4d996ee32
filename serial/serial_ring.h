// The ring convention of the serial port's receive and transmit rings: the head and tail
// indices of the last byte stored and taken, and the empty and full flags that tell the two
// meanings of head equal to tail apart.
#pragma once

#include <cstdint>
#include <optional>

#include "serial/serial_port.h"

struct SerialRing {
  std::uint8_t* buffer;
  std::uint16_t& head;
  std::uint16_t& tail;
  std::uint16_t size;
  std::uint8_t& status;
  std::uint8_t emptyFlag;
  std::uint8_t fullFlag;
};

SerialRing ReceiveRing(PortRings& rings);
SerialRing TransmitRing(PortRings& rings);

// Advances a ring index by one, from size - 1 back to 0.
std::uint16_t NextIndex(std::uint16_t index, std::uint16_t size);
// Stores value; false (and nothing stored) when the ring is full or has no room at all.
bool StoreByte(const SerialRing& ring, std::uint8_t value);
// Takes the oldest byte; none when the ring is empty.
std::optional<std::uint8_t> TakeByte(const SerialRing& ring);
std::uint16_t HeldBytes(const SerialRing& ring);
// Both indices 0, empty flag set, full flag cleared.
void EmptyRing(const SerialRing& ring);

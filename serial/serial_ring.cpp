#include "serial/serial_ring.h"

SerialRing ReceiveRing(PortRings& port) {
  return {port.RxBuffer.get(), port.RxHead, port.RxTail, port.RxSize,
          port.RingStatus,     RxEmpty,     RxFull};
}

SerialRing TransmitRing(PortRings& port) {
  return {port.TxBuffer.get(), port.TxHead, port.TxTail, port.TxSize,
          port.RingStatus,     TxEmpty,     TxFull};
}

std::uint16_t NextIndex(std::uint16_t index, std::uint16_t size) {
  // The sum is an int, so index 65535 cannot wrap to 0 before the compare.
  return index + 1 >= size ? 0 : static_cast<std::uint16_t>(index + 1);
}

bool StoreByte(const SerialRing& ring, std::uint8_t value) {
  if (ring.buffer == nullptr || ring.size == 0 || (ring.status & ring.fullFlag) != 0) {
    return false;
  }
  ring.head = NextIndex(ring.head, ring.size);
  ring.buffer[ring.head] = value;
  ring.status &= static_cast<std::uint8_t>(~ring.emptyFlag);
  // Without this flag HeldBytes would count a full ring as 0, since head equals tail.
  if (ring.head == ring.tail) ring.status |= ring.fullFlag;
  return true;
}

std::optional<std::uint8_t> TakeByte(const SerialRing& ring) {
  if (ring.buffer == nullptr || ring.size == 0 || (ring.status & ring.emptyFlag) != 0) {
    return std::nullopt;
  }
  ring.tail = NextIndex(ring.tail, ring.size);
  const std::uint8_t value = ring.buffer[ring.tail];
  ring.status &= static_cast<std::uint8_t>(~ring.fullFlag);
  if (ring.tail == ring.head) ring.status |= ring.emptyFlag;
  return value;
}

std::uint16_t HeldBytes(const SerialRing& ring) {
  if ((ring.status & ring.fullFlag) != 0) return ring.size;
  if (ring.head >= ring.tail) return static_cast<std::uint16_t>(ring.head - ring.tail);
  // The held bytes wrap: size 8, tail 6, head 1 gives 8 - 5 = 3, at indexes 7, 0 and 1.
  return static_cast<std::uint16_t>(ring.size - (ring.tail - ring.head));
}

void EmptyRing(const SerialRing& ring) {
  // Old bytes stay in the buffer; the empty flag keeps TakeByte from returning them.
  ring.head = 0;
  ring.tail = 0;
  ring.status |= ring.emptyFlag;
  ring.status &= static_cast<std::uint8_t>(~ring.fullFlag);
}

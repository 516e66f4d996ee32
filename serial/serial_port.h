// The serial port driver: COM1 to COM4, each with a receive ring and a transmit ring that are
// filled from the device and emptied into it whenever they are looked at, the line parameters
// and the line status. Ports are numbered 1 to 4; every other number is refused by every
// operation, and every operation but DetectUart and OpenPort gives 0 or false on a closed port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/port_trouble.h"
#include "host/serial_device.h"

// RingStatus flags.
constexpr std::uint8_t RxEmpty = 0x01;
constexpr std::uint8_t RxFull = 0x02;
constexpr std::uint8_t TxEmpty = 0x04;
constexpr std::uint8_t TxFull = 0x08;

// LineStatus bits, as the UART's line-status register has them.
constexpr std::uint8_t LineOverrun = 0x02;
constexpr std::uint8_t LineParity = 0x04;
constexpr std::uint8_t LineFraming = 0x08;
constexpr std::uint8_t LineBreak = 0x10;

// One port's state. Ring convention: storing advances the head (wrapping from Size - 1 to 0)
// and then writes at the new head; taking advances the tail and then reads there. Head equal
// to tail is told apart by the flags: empty after a take, full (Size bytes) after a store.
struct SerialPort {
  std::unique_ptr<std::uint8_t[]> RxBuffer;  // RxSize bytes while open, null while closed
  std::unique_ptr<std::uint8_t[]> TxBuffer;
  std::uint16_t RxHead = 0;  // last byte taken in from the device
  std::uint16_t TxHead = 0;  // last byte queued by PutByte
  std::uint16_t RxTail = 0;  // last byte taken by GetByte
  std::uint16_t TxTail = 0;  // last byte handed to the device
  std::uint16_t RxSize = 0;
  std::uint16_t TxSize = 0;
  std::uint8_t RingStatus = RxEmpty | TxEmpty;
  std::uint8_t LineStatus = 0;  // the line errors last reported by the device
  bool IsOpen = false;
};

// Start-up reset: all four ports closed, rings forgotten, LineStatus 0. Touches no device.
void ResetSerialPorts();
// True when a serial device answers at the port (it opens and is a terminal).
[[nodiscard]] bool DetectUart(std::uint8_t port);
// Takes the port into use with rings of the given sizes; false (and nothing changed) when the
// port number is bad, no device answers, the port is open already, another program holds the
// device, or the rings cannot be had.
[[nodiscard]] bool OpenPort(std::uint8_t port, std::uint16_t rxSize, std::uint16_t txSize);
// Programs the line as asked, raises DTR and RTS and empties both rings and the device's
// queues; false when the port is not open, its device has gone or it refused the settings
// (LastPortTrouble then tells SettingsRefused).
[[nodiscard]] bool SetLineParams(std::uint8_t port, const host::LineSettings& line);
// Lets the queued bytes go out (bounded by the time they need at the line's speed), drops
// DTR and RTS and gives the device back.
void ClosePort(std::uint8_t port);
// Starts the wire trace of the open port's transfer, when the program keeps one: a first line
// naming job, the port, its device and its line as set and as read back, then every byte that
// passes the device until ClosePort, timed from the port's opening.
void TracePort(std::uint8_t port, const std::string& job);
// The oldest received byte, or 0 when the receive ring is empty.
std::uint8_t GetByte(std::uint8_t port);
// Queues the byte for sending; dropped when the transmit ring is full.
void PutByte(std::uint8_t port, std::uint8_t value);
// Queues every character of text in order; an empty text queues nothing.
void PutString(std::uint8_t port, const std::string& text);
// The ring BytesInBuffer counts, and the rings FlushBuffers empties.
enum class Ring { Receive, Transmit };
enum class Rings { Receive, Transmit, Both };

// Bytes held in the ring.
std::uint16_t BytesInBuffer(std::uint8_t port, Ring ring);
// Empties the rings.
void FlushBuffers(std::uint8_t port, Rings rings);
// Waits until the receive ring holds at least count bytes: true as soon as it does (at once
// when it does already), false after timeoutMs, or at once when the device has gone. Between
// its looks it sleeps through the line time of the bytes still missing, then waits on the
// device until a byte comes (on virtual time, the device runs the clock on to its next event).
[[nodiscard]] bool AwaitBytes(std::uint8_t port, std::uint16_t count, unsigned timeoutMs);
// The port's LineStatus: the line errors the device reported last (bits as above).
std::uint8_t LastLineStatus(std::uint8_t port);
// True when the open port's device has failed (pulled out, hung up): nothing more arrives and
// nothing more is sent, so a wait for input may end at once.
bool DeviceGone(std::uint8_t port);
// Why the port could not be had: the cause the last DetectUart or OpenPort of it met (None
// when it succeeded or the cause is not known); while the port is open, Disconnected once its
// device has gone, and SettingsRefused after its device refused the line settings.
host::PortTrouble LastPortTrouble(std::uint8_t port);
// The port's device as the user names it (its path), for telling what became of it.
std::string PortDeviceName(std::uint8_t port);

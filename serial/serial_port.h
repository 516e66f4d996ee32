// The serial port driver: COM1 to COM4. OpenPort gives an open port, with a receive ring and a
// transmit ring that are filled from its device and emptied into it whenever they are looked
// at, the line parameters and the line status; the port is given back by Close or when it goes.
// A port that has been closed gives 0 or false from every operation.
#pragma once

#include <chrono>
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

// An open port's rings. Ring convention: storing advances the head (wrapping from Size - 1 to
// 0) and then writes at the new head; taking advances the tail and then reads there. Head equal
// to tail is told apart by the flags: empty after a take, full (Size bytes) after a store.
struct PortRings {
  std::unique_ptr<std::uint8_t[]> RxBuffer;  // RxSize bytes
  std::unique_ptr<std::uint8_t[]> TxBuffer;
  std::uint16_t RxHead = 0;  // last byte taken in from the device
  std::uint16_t TxHead = 0;  // last byte queued by PutByte
  std::uint16_t RxTail = 0;  // last byte taken by GetByte
  std::uint16_t TxTail = 0;  // last byte handed to the device
  std::uint16_t RxSize = 0;
  std::uint16_t TxSize = 0;
  std::uint8_t RingStatus = RxEmpty | TxEmpty;
};

// The ring BytesInBuffer counts, and the rings FlushBuffers empties.
enum class Ring { Receive, Transmit };
enum class Rings { Receive, Transmit, Both };

// An open port, as OpenPort gives it.
class SerialPort {
 public:
  // Closes the port if Close has not.
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // 1 to 4.
  std::uint8_t Number() const { return number_; }
  // The port's device as the user names it (its path), for telling what became of it.
  std::string DeviceName() const;

  // Programs the line as asked, raises DTR and RTS and empties both rings and the device's
  // queues; false when the port is closed, its device has gone or it refused the settings
  // (Trouble then tells SettingsRefused).
  [[nodiscard]] bool SetLineParams(const host::LineSettings& line);
  // Starts the wire trace of the port's transfer, when the program keeps one: a first line
  // naming job, the port, its device and its line as set and as read back, then every byte
  // that passes the device until Close, timed from the port's opening.
  void Trace(const std::string& job);
  // Lets the queued bytes go out (bounded by the time they need at the line's speed), drops
  // DTR and RTS and gives the device back. Once closed, the port stays so.
  void Close();

  // The oldest received byte, or 0 when the receive ring is empty.
  std::uint8_t GetByte();
  // Queues the byte for sending; dropped when the transmit ring is full.
  void PutByte(std::uint8_t value);
  // Queues every character of text in order; an empty text queues nothing.
  void PutString(const std::string& text);
  // Bytes held in the ring.
  std::uint16_t BytesInBuffer(Ring ring);
  // The most bytes the ring holds (0 once closed).
  std::uint16_t RingSize(Ring ring) const;
  // Empties the rings.
  void FlushBuffers(Rings rings);
  // Waits until the receive ring holds at least count bytes: true as soon as it does (at once
  // when it does already), false after timeoutMs, or at once when the device has gone. Between
  // its looks it sleeps through the line time of the bytes still missing, then waits on the
  // device until a byte comes (on virtual time, the device runs the clock on to its next
  // event).
  [[nodiscard]] bool AwaitBytes(std::uint16_t count, unsigned timeoutMs);
  // The line errors the device reported last since the port was opened (bits as above).
  std::uint8_t LastLineStatus();
  // True when the device has failed (pulled out, hung up): nothing more arrives and nothing
  // more is sent, so a wait for input may end at once.
  bool DeviceGone();
  // Disconnected once the device has gone, SettingsRefused after it refused the line
  // settings, else None.
  host::PortTrouble Trouble();

 private:
  friend std::unique_ptr<SerialPort> OpenPort(std::uint8_t, std::uint16_t, std::uint16_t);
  SerialPort(std::uint8_t number, std::unique_ptr<host::SerialDevice> device, PortRings rings);

  void TakeArrived();
  void SendQueued();
  void MoveBytes();
  void Service();
  void Queue(const std::uint8_t* bytes, std::size_t count);
  void WaitOnDevice(bool wantWrite, std::size_t bytes, std::uint64_t ms);
  std::uint64_t RestMs(std::size_t missing) const;
  void Release();

  std::uint8_t number_;
  std::unique_ptr<host::SerialDevice> device_;  // null once closed
  PortRings rings_;
  std::uint8_t lineStatus_ = 0;  // the line errors last reported by the device
  host::LineSettings line_{};    // as the device kept it
  host::LineSettings wanted_{};  // as SetLineParams asked it
  std::chrono::steady_clock::time_point opened_;
  bool gone_ = false;     // the device failed; nothing touches it any more
  bool refused_ = false;  // the device refused the line settings
  bool traced_ = false;   // its bytes go into the wire trace
};

// True when a serial device answers at the port (it opens and is a terminal).
[[nodiscard]] bool DetectUart(std::uint8_t port);
// Takes the port into use with rings of the given sizes; null when the port number is not 1 to
// 4, no device answers, the port is open already, another program holds the device, or the
// rings cannot be had (OpeningTrouble then tells why, where that is known).
[[nodiscard]] std::unique_ptr<SerialPort> OpenPort(std::uint8_t port, std::uint16_t rxSize,
                                                   std::uint16_t txSize);
// Why the port could not be had: the cause the last DetectUart or OpenPort of it met (None
// when it succeeded or the cause is not known).
host::PortTrouble OpeningTrouble(std::uint8_t port);
// The port's device as the user names it, open or not; empty for a number not 1 to 4.
std::string PortDeviceName(std::uint8_t port);

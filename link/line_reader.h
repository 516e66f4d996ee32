// The bytes an exchange has taken off the receive ring and not used yet, each with the moment
// it was taken in: the exchange looks ahead at them to tell where a block starts and whether
// it is a copy, takes what it uses, and passes over the rest into the evidence of what the line
// did. Nothing is thrown away unseen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/line_evidence.h"
#include "serial/serial_port.h"

class LineReader {
 public:
  LineReader(SerialPort& port, const std::function<void()>& waiting, LineEvidence& evidence);

  // Waits as a wait for input does until count bytes are at hand or
  // the deadline (the clock's milliseconds) has come; false then, or at once when the device
  // has gone.
  [[nodiscard]] bool Await(std::size_t count, std::uint64_t deadline);
  // Takes in what the ring holds now, without waiting.
  void Collect();
  [[nodiscard]] std::string_view Held() const { return held_; }
  // When the held byte at index came, and how many bytes had come before it in all.
  [[nodiscard]] std::uint64_t ArrivedAt(std::size_t index) const { return arrivedAt_[index]; }
  [[nodiscard]] std::uint64_t Ordinal(std::size_t index) const { return taken_ + index; }
  // Every byte taken in so far.
  [[nodiscard]] std::uint64_t Collected() const { return taken_ + held_.size(); }
  // When the last byte before the held ones came (0 before any).
  [[nodiscard]] std::uint64_t LastTakenAt() const { return lastTakenAt_; }
  // The first count held bytes, which the exchange uses.
  std::string Take(std::size_t count);
  // The first count held bytes (all of them, for more than are held), which the exchange
  // passes over.
  void Skip(std::size_t count);
  // Every byte held and in the ring, passed over.
  void SkipAll();
  [[nodiscard]] bool DeviceGone() const;

 private:
  SerialPort& port_;
  const std::function<void()>& waiting_;
  LineEvidence& evidence_;
  std::string held_;
  std::vector<std::uint64_t> arrivedAt_;
  std::uint64_t taken_ = 0;
  std::uint64_t lastTakenAt_ = 0;
};

// The clock's milliseconds.
std::uint64_t LinkNow();
// Waits until the port's receive ring holds at least count bytes or the deadline has come,
// calling waiting as the wait starts and after each of its slices of at most 250 ms; false at
// the deadline, or at once when the port's device has gone.
[[nodiscard]] bool WaitForInputUntil(SerialPort& port, std::uint16_t count, std::uint64_t deadline,
                                     const std::function<void()>& waiting);

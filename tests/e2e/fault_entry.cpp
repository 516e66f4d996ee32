// A test entry, never shipped: starts the program as usual, runs an upload from COM1 and, once
// three records have come, faults inside the serial driver where KAVELLA_FAULT_SITE says:
//   get-byte     in GetByte, amid the rings
//   await-bytes  in AwaitBytes, amid the rings
//   await-stack  in AwaitBytes, its stack running over
// The faults are put in at link time: the linker wraps the driver's ring helpers HeldBytes and
// ReceiveRing (which the routines call as they move bytes) and the two routines, so the driver and
// the program hold no trace of them. Just before the fault the monotonic time in nanoseconds is
// written to the file KAVELLA_FAULT_CLOCK names.
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "host/run_time.h"
#include "link/link_protocol.h"
#include "serial/serial_port.h"
#include "serial/serial_ring.h"

namespace {

enum class Site { None, GetByte, AwaitBytes, AwaitStack };

Site site = Site::None;
pthread_t mainThread;
std::atomic<bool> armed{false};
thread_local bool inGetByte = false;
thread_local bool inAwaitBytes = false;

volatile int* volatile nowhere = nullptr;

Site SiteNamed(const char* name) {
  const std::string_view text = name != nullptr ? name : "";
  if (text == "get-byte") return Site::GetByte;
  if (text == "await-bytes") return Site::AwaitBytes;
  if (text == "await-stack") return Site::AwaitStack;
  return Site::None;
}

void NoteTheMoment() {
  const char* name = std::getenv("KAVELLA_FAULT_CLOCK");
  if (name == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string text =
      std::to_string(static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

// Deeper without end while the stack lasts.
int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return depth < (1 << 30) ? Recurse(depth + 1) + frame[0] : 0;
}

bool FaultsHere() {
  const bool onMain = pthread_equal(pthread_self(), mainThread) != 0;
  switch (site) {
    case Site::GetByte:
      return onMain && inGetByte;
    case Site::AwaitBytes:
    case Site::AwaitStack:
      return onMain && inAwaitBytes;
    case Site::None:
      break;
  }
  return false;
}

// Faults here when the site says so and the upload has come far enough.
void FaultWhenArmed() {
  if (armed.load() && FaultsHere() && armed.exchange(false)) {
    NoteTheMoment();
    if (site == Site::AwaitStack) *nowhere = Recurse(0);
    *nowhere = 1;
  }
}

}  // namespace

extern "C" {
std::uint16_t __real__Z9HeldBytesRK10SerialRing(const SerialRing& ring);
std::uint8_t __real__ZN10SerialPort7GetByteEv(SerialPort* port);
bool __real__ZN10SerialPort10AwaitBytesEtj(SerialPort* port, std::uint16_t count,
                                           unsigned timeoutMs);
SerialRing __real__Z11ReceiveRingR9PortRings(PortRings& rings);

std::uint16_t __wrap__Z9HeldBytesRK10SerialRing(const SerialRing& ring) {
  FaultWhenArmed();
  return __real__Z9HeldBytesRK10SerialRing(ring);
}

SerialRing __wrap__Z11ReceiveRingR9PortRings(PortRings& rings) {
  FaultWhenArmed();
  return __real__Z11ReceiveRingR9PortRings(rings);
}

// The port's own routines, with the port they are called on first.
std::uint8_t __wrap__ZN10SerialPort7GetByteEv(SerialPort* port) {
  inGetByte = true;
  const std::uint8_t value = __real__ZN10SerialPort7GetByteEv(port);
  inGetByte = false;
  return value;
}

bool __wrap__ZN10SerialPort10AwaitBytesEtj(SerialPort* port, std::uint16_t count,
                                           unsigned timeoutMs) {
  inAwaitBytes = true;
  const bool arrived = __real__ZN10SerialPort10AwaitBytesEtj(port, count, timeoutMs);
  inAwaitBytes = false;
  return arrived;
}
}

int main(int argc, char** argv) {
  EnterProgram(argc, argv);
  if (!StartUp()) host::Halt(1);
  site = SiteNamed(std::getenv("KAVELLA_FAULT_SITE"));
  mainThread = pthread_self();
  const std::unique_ptr<SerialPort> port = OpenPort(1, 256, 256);
  if (!port || !port->SetLineParams(
                   {.baud = 9600, .dataBits = 7, .parity = host::Parity::Odd, .stopBits = 1}))
    host::Halt(3);
  int stored = 0;
  const ReceiveOperations operations{
      [] {},
      [](std::uint32_t) {},
      [&](const DumpRecord&) {
        if (++stored == 3) armed = true;
        return true;
      },
      [] { return true; },
      [] { return false; },
      [] {},
  };
  static_cast<void>(ReceiveDump(*port, operations));
  host::Halt(2);  // the fault did not come
}

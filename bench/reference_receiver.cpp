// kavella-bench-receiver DEVICE BAUD: the upload's reference, the least a receiver in one
// thread does that sleeps through the line time of the bytes still awaited (the rule of the
// serial driver's waits for input): it takes the register's header block and data blocks, answers
// each with ACK, and ends at EOT. Prints the time and processor time it took (reference_line.h).
#include <cerrno>
#include <cstring>

#include "reference_line.h"

namespace {

enum { kBlock = 141, kHeader = 5, kStx = 0x02, kEot = 0x04, kAck = 0x06 };

long baud = 9600;

// As a wait for input does: sleeps for 0.9 of the line time the missing bytes need, at most 100 ms,
// while that is at least 2 ms; then waits on the device for the next bytes.
bool receive(int fd, unsigned char* into, int wanted) {
  int held = 0;
  while (held < wanted) {
    const ssize_t n = read(fd, into + held, static_cast<size_t>(wanted - held));
    if (n > 0) held += static_cast<int>(n);
    if (held == wanted) break;
    if (n < 0 && errno != EAGAIN) return false;
    const long long restNs = static_cast<long long>(wanted - held) * 10 * 900000000LL / baud;
    if (restNs >= 2000000) {
      const long long ns = restNs < 100000000 ? restNs : 100000000;
      const timespec rest = {0, static_cast<long>(ns)};
      nanosleep(&rest, nullptr);
    } else {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavella-bench-receiver DEVICE BAUD\n");
    return 2;
  }
  baud = std::atol(argv[2]);
  const long long started = reference_ns(CLOCK_MONOTONIC);
  const long long cpuStarted = reference_ns(CLOCK_PROCESS_CPUTIME_ID);
  const int fd = reference_open(argv[1], baud);
  unsigned char block[kBlock];
  const unsigned char ack = kAck;
  if (!receive(fd, block, kHeader) || std::memcmp(block, "0296\x05", kHeader) != 0) return 1;
  reference_write(fd, &ack, 1);
  for (;;) {
    if (!receive(fd, block, 1)) return 1;
    if (block[0] == kEot) break;
    if (block[0] != kStx || !receive(fd, block + 1, kBlock - 1)) return 1;
    reference_write(fd, &ack, 1);
  }
  reference_report(started, cpuStarted);
  close(fd);
  return 0;
}

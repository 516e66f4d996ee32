// The reference peers' shared steps, plain POSIX: the register simulator's pseudo-terminal
// opened raw at the benchmark's 7O1 line, the clocks they are measured by, and the figures they
// print (nanoseconds from the start to the transfer's end, the processor time meanwhile, and
// how many times the process went to sleep in all).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

inline long long reference_ns(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The device raw with 7 data bits, odd parity and 1 stop bit; exits when it cannot be had.
inline int reference_open(const char* path, long baud) {
  const speed_t speed = baud >= 19200  ? B19200
                        : baud >= 9600 ? B9600
                        : baud >= 4800 ? B4800
                                       : B2400;
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  struct termios t;
  if (fd < 0 || tcgetattr(fd, &t) != 0) {
    std::perror(path);
    std::exit(1);
  }
  cfmakeraw(&t);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | PARODD | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// One byte, waiting up to 10 seconds for it; -1 when none came.
inline int reference_read_byte(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  unsigned char byte;
  for (;;) {
    if (read(fd, &byte, 1) == 1) return byte;
    if (poll(&p, 1, 10000) <= 0) return -1;
  }
}

inline void reference_write(int fd, const void* bytes, size_t size) {
  const char* rest = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd, rest, size);
    if (n > 0) {
      rest += n;
      size -= static_cast<size_t>(n);
    } else {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

inline void reference_report(long long started, long long cpuStarted) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%lld %lld %ld\n", reference_ns(CLOCK_MONOTONIC) - started,
              reference_ns(CLOCK_PROCESS_CPUTIME_ID) - cpuStarted, usage.ru_nvcsw);
}

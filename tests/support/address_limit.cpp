/*
 * Reads the process's present size from /proc and caps its address space 16 MiB above that.
 */
#include "tests/support/address_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

void LimitAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  // The first number in statm is the total size, counted in pages.
  statm >> pages;
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
  const rlimit address{limit, limit};
  setrlimit(RLIMIT_AS, &address);
}

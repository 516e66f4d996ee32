// kavella-bench-sender DEVICE BAUD DUMP: the download's reference, the least a sender does: the
// header block, then each record of the dump file as one data block written in one call,
// blocking for its ACK, then EOT. Prints the time and processor time it took (reference_line.h).
#include "reference_line.h"

namespace {

enum { kDumpHeader = 144, kRecord = 68, kBlock = 141, kStx = 0x02, kEot = 0x04, kAck = 0x06 };

const char kDigits[] = "0123456789ABCDEF";

// STX, the sequence character, the record as upper-case hex, the check digits (what makes the
// 8-bit sum of sequence and digits zero), CR.
void make_block(unsigned char* block, char sequence, const unsigned char* record) {
  block[0] = kStx;
  block[1] = static_cast<unsigned char>(sequence);
  unsigned char sum = block[1];
  for (int i = 0; i < kRecord; ++i) {
    block[2 + 2 * i] = static_cast<unsigned char>(kDigits[record[i] >> 4]);
    block[3 + 2 * i] = static_cast<unsigned char>(kDigits[record[i] & 0x0F]);
    sum = static_cast<unsigned char>(sum + block[2 + 2 * i] + block[3 + 2 * i]);
  }
  const auto check = static_cast<unsigned char>(-sum);
  block[2 + 2 * kRecord] = static_cast<unsigned char>(kDigits[check >> 4]);
  block[3 + 2 * kRecord] = static_cast<unsigned char>(kDigits[check & 0x0F]);
  block[kBlock - 1] = '\r';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kavella-bench-sender DEVICE BAUD DUMP\n");
    return 2;
  }
  std::FILE* dump = std::fopen(argv[3], "rb");
  unsigned char record[kRecord];
  if (dump == nullptr || std::fseek(dump, kDumpHeader, SEEK_SET) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  const long baud = std::atol(argv[2]);
  const long long started = reference_ns(CLOCK_MONOTONIC);
  const long long cpuStarted = reference_ns(CLOCK_PROCESS_CPUTIME_ID);
  const int fd = reference_open(argv[1], baud);
  reference_write(fd, "0296\x05", 5);
  if (reference_read_byte(fd) != kAck) return 1;
  unsigned char block[kBlock];
  for (char sequence = '0'; std::fread(record, kRecord, 1, dump) == 1;
       sequence = sequence == '9' ? '0' : static_cast<char>(sequence + 1)) {
    make_block(block, sequence, record);
    reference_write(fd, block, kBlock);
    if (reference_read_byte(fd) != kAck) return 1;
  }
  const unsigned char eot = kEot;
  reference_write(fd, &eot, 1);
  tcdrain(fd);
  reference_report(started, cpuStarted);
  close(fd);
  std::fclose(dump);
  return 0;
}

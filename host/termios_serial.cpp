#include "host/termios_serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "host/command_line.h"
#include "host/real_clock.h"
#include "host/run_time.h"
#include "host/serial_device_lock.h"

namespace host {
namespace {

struct Speed {
  long baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

struct DataBits {
  std::uint8_t bits;
  tcflag_t size;
};
constexpr DataBits kDataBits[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

#ifdef CMSPAR
constexpr tcflag_t kStickParity = CMSPAR;
#else
constexpr tcflag_t kStickParity = 0;
#endif

struct ParityFlags {
  Parity parity;
  tcflag_t flags;
};
// No parity is no flag. Mark and space are stick parity: odd sticks at 1, even at 0.
constexpr ParityFlags kParities[] = {
    {Parity::Odd, PARENB | PARODD},
    {Parity::Even, PARENB},
    {Parity::Mark, PARENB | PARODD | kStickParity},
    {Parity::Space, PARENB | kStickParity},
};
constexpr tcflag_t kParityMask = PARENB | PARODD | kStickParity;

// What closing waits beyond the time the device's queued bytes need on the line.
constexpr long long kDrainMarginNs = 250'000'000;
constexpr long kDrainPollNs = 2'000'000;
// The most bytes the line discipline can be told to wait for (VMIN is one byte).
constexpr std::size_t kLargestThreshold = 255;

// The speed code of baud; none for a rate the table does not have.
std::optional<speed_t> SpeedCode(long baud) {
  for (const Speed& s : kSpeeds) {
    if (s.baud == baud) return s.code;
  }
  return std::nullopt;
}

long SpeedBaud(speed_t code) {
  for (const Speed& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyNow().time_since_epoch())
      .count();
}

void SleepNs(long ns) {
  timespec left{0, ns};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int OpenNode(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// What an open of the device node or the advisory lock failed with, as the user can act on it.
PortTrouble TroubleOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return PortTrouble::Missing;
    case EACCES:
    case EPERM:
      return PortTrouble::PermissionDenied;
    case EBUSY:        // a terminal in another program's exclusive mode
    case EWOULDBLOCK:  // another program's advisory lock
      return PortTrouble::InUse;
    case EIO:  // a serial device node without a UART behind it
    case ENXIO:
    case ENODEV:
      return PortTrouble::NoSerialPort;
    case EISDIR:
      return PortTrouble::Folder;
    default:
      return PortTrouble::None;
  }
}

// Another program's exclusive mode, which refuses every open but root's.
bool InExclusiveMode(int fd) {
#ifdef TIOCGEXCL
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
  (void)fd;
  return false;
#endif
}

bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The longest lock file name a run-time error removes; a longer one is left, stale.
constexpr std::size_t kLockPathRoom = 256;

// The open devices as a run-time error finds them, without locks: each one's descriptor, the
// settings Configure gave it and its lock file. A slot's descriptor is -1 while it is free or
// being written.
struct OpenLine {
  std::atomic<int> fd{-1};
  termios settings{};
  char lockFile[kLockPathRoom] = {};
};
constexpr int kOpenLines = 4;
OpenLine openLines[kOpenLines];

// Async-signal-safe: what is queued to send is thrown away (the exit does not wait for it), the
// device gets its settings back, DTR and RTS drop, exclusive mode is given back and the lock
// file goes (no other program replaces a live one). The descriptors stay for the exit to close,
// which also lets go of the advisory locks.
void RestoreLinesWithoutLocks() {
  for (OpenLine& line : openLines) {
    const int fd = line.fd.load();
    if (fd < 0) continue;
    tcflush(fd, TCOFLUSH);
    tcsetattr(fd, TCSANOW, &line.settings);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    ioctl(fd, TIOCNXCL);
    if (line.lockFile[0] != '\0') unlink(line.lockFile);
  }
}

// Notes the device's settings for RestoreLinesWithoutLocks (in the slot it has, or a free one),
// and its lock file when a new slot is taken.
void NoteOpenLine(int fd, const termios& settings, const std::string& lockFile = {}) {
  for (OpenLine& line : openLines) {
    int expected = fd;
    if (!line.fd.compare_exchange_strong(expected, -1)) continue;
    line.settings = settings;
    line.fd = fd;
    return;
  }
  for (OpenLine& line : openLines) {
    int expected = -1;
    if (!line.fd.compare_exchange_strong(expected, -2)) continue;
    line.settings = settings;
    const std::size_t length = lockFile.size() < kLockPathRoom ? lockFile.size() : 0;
    lockFile.copy(line.lockFile, length);
    line.lockFile[length] = '\0';
    line.fd = fd;
    return;
  }
}

void ForgetOpenLine(int fd) {
  for (OpenLine& line : openLines) {
    int expected = fd;
    line.fd.compare_exchange_strong(expected, -1);
  }
}

class TermiosDevice : public SerialDevice {
 public:
  TermiosDevice(int fd, DeviceLockFile lockFile) : fd_(fd), lockFile_(std::move(lockFile)) {
#ifdef TIOCGICOUNT
    hasCounters_ = ioctl(fd_, TIOCGICOUNT, &seen_) == 0;
#endif
    termios found{};
    if (tcgetattr(fd_, &found) == 0) NoteOpenLine(fd_, found, lockFile_.Path());
    AddLockFreeRestore(RestoreLinesWithoutLocks);
  }
  ~TermiosDevice() override { Close(); }

  std::optional<LineSettings> Configure(const LineSettings& wanted) override {
    const std::optional<speed_t> speed = SpeedCode(wanted.baud);
    termios t{};
    if (!speed || tcgetattr(fd_, &t) != 0) return std::nullopt;
    // Raw: nothing stripped, translated, echoed or marked; no software flow control.
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                   IXON | IXOFF | IXANY | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Receiver on, modem lines ignored, no hardware flow control.
    t.c_cflag &= ~(CSIZE | CSTOPB | kParityMask | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL | HUPCL | CS8;
    for (const DataBits& d : kDataBits) {
      if (d.bits == wanted.dataBits) t.c_cflag = (t.c_cflag & ~CSIZE) | d.size;
    }
    for (const ParityFlags& p : kParities) {
      if (p.parity == wanted.parity) t.c_cflag |= p.flags;
    }
    if (wanted.stopBits == 2) t.c_cflag |= CSTOPB;
    // A read takes what has come and never gives 0 for "nothing yet".
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0) return std::nullopt;
    // tcsetattr succeeds when any one of the settings took, and fails with EINVAL when none
    // did (a pseudo-terminal asked again for the 7 data bits and parity it does not keep), so
    // what the device kept is read back below; any other failure is the device's.
    int set;
    do {
      set = tcsetattr(fd_, TCSANOW, &t);
    } while (set != 0 && errno == EINTR);
    if (set != 0 && errno != EINVAL) return std::nullopt;
    NoteOpenLine(fd_, t);
    threshold_ = 1;
    thresholdSettingsRead_ = false;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
    tcflush(fd_, TCIOFLUSH);

    // The settings the device kept.
    termios kept{};
    if (tcgetattr(fd_, &kept) != 0) return std::nullopt;
    // A line at another speed than the register's carries nothing; the data bits and the
    // parity a device keeps (a pseudo-terminal keeps 8 and none) are used as they are.
    if (cfgetospeed(&kept) != *speed || cfgetispeed(&kept) != *speed) return std::nullopt;
    line_.baud = SpeedBaud(cfgetospeed(&kept));
    line_.dataBits = 8;
    for (const DataBits& d : kDataBits) {
      if (d.size == (kept.c_cflag & CSIZE)) line_.dataBits = d.bits;
    }
    line_.parity = Parity::None;
    for (const ParityFlags& p : kParities) {
      if (p.flags == (kept.c_cflag & kParityMask)) line_.parity = p.parity;
    }
    line_.stopBits = (kept.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line_;
  }

  std::size_t Receive(std::uint8_t* data, std::size_t size) override {
    if (gone_) return 0;
    for (;;) {
      const ssize_t n = read(fd_, data, size);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      // A read of 0 is the end only together with a hang-up; EIO is a device that failed.
      if (n == 0 && !HungUp(fd_)) return 0;
      gone_ = true;
      return 0;
    }
  }

  std::size_t Transmit(const std::uint8_t* data, std::size_t size) override {
    if (gone_) return 0;
    for (;;) {
      const ssize_t n = write(fd_, data, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      gone_ = true;
      return 0;
    }
  }

  std::uint8_t LineErrors() override {
    std::uint8_t bits = 0;
#ifdef TIOCGICOUNT
    serial_icounter_struct now{};
    if (!hasCounters_ || gone_ || ioctl(fd_, TIOCGICOUNT, &now) != 0) return 0;
    if (now.overrun + now.buf_overrun != seen_.overrun + seen_.buf_overrun) bits |= 0x02;
    if (now.parity != seen_.parity) bits |= 0x04;
    if (now.frame != seen_.frame) bits |= 0x08;
    if (now.brk != seen_.brk) bits |= 0x10;
    seen_ = now;
#endif
    return bits;
  }

  bool Gone() const override { return gone_; }

  std::chrono::microseconds CharacterTime() const override {
    const long baud = line_.baud > 0 ? line_.baud : 1;
    return std::chrono::microseconds(CharacterBits(line_) * 1'000'000L / baud);
  }

  Clock& LineClock() override {
    static RealClock machine;
    return machine;
  }

  void Wait(bool wantWrite, std::size_t bytes, int timeoutMs) override {
    if (gone_) return;
    if (bytes > 0) SetReceiveThreshold(bytes);
    pollfd device{fd_, static_cast<short>((bytes > 0 ? POLLIN : 0) | (wantWrite ? POLLOUT : 0)), 0};
    int ready;
    do {
      ready = poll(&device, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
  }

  void Close() override {
    if (fd_ < 0) return;
    if (!gone_) {
      SetReceiveThreshold(1);  // the device is left as Configure set it
      DrainOutput();
      int lines = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd_, TIOCMBIC, &lines);
    }
    ForgetOpenLine(fd_);
    // Exclusive mode outlives the descriptor on a pseudo-terminal, so it is given back; Open
    // took only a device that was not in exclusive mode, so the mode is this program's.
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    close(fd_);
    lockFile_.Release();
    fd_ = -1;
  }

 private:
  // In raw mode the line discipline reports input to poll only once VMIN bytes are there, so
  // that a wait for the last bytes of a block is woken once, not for each of them; a
  // non-blocking read still takes whatever has come. The settings are read once after each
  // Configure (which leaves the threshold at 1), not for every change.
  void SetReceiveThreshold(std::size_t bytes) {
    const cc_t wanted = static_cast<cc_t>(std::clamp<std::size_t>(bytes, 1, kLargestThreshold));
    if (gone_ || wanted == threshold_) return;
    if (!thresholdSettingsRead_ && tcgetattr(fd_, &thresholdSettings_) != 0) return;
    thresholdSettingsRead_ = true;
    thresholdSettings_.c_cc[VMIN] = wanted;
    if (tcsetattr(fd_, TCSANOW, &thresholdSettings_) == 0) threshold_ = wanted;
  }

  // Waits while the device's output queue empties, no longer than its bytes need at the line's
  // speed plus a margin; what is left then is discarded, so that closing never hangs.
  void DrainOutput() {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
    const long bitsPerChar = CharacterBits(line_);
    const long baud = line_.baud > 0 ? line_.baud : 600;
    const long long deadline =
        MonotonicNs() + queued * bitsPerChar * 1'000'000'000LL / baud + kDrainMarginNs;
    while (queued > 0 && MonotonicNs() < deadline) {
      SleepNs(kDrainPollNs);
      if (ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
    }
    if (queued > 0) {
      tcflush(fd_, TCOFLUSH);
    } else {
      tcdrain(fd_);  // the last character leaving the transmitter
    }
  }

  int fd_;
  DeviceLockFile lockFile_;
  bool gone_ = false;
  LineSettings line_{};
  cc_t threshold_ = 1;
  termios thresholdSettings_{};  // the settings SetReceiveThreshold changes VMIN in
  bool thresholdSettingsRead_ = false;
#ifdef TIOCGICOUNT
  bool hasCounters_ = false;
  serial_icounter_struct seen_{};
#endif
};

}  // namespace

namespace {

// The device KAVELLA_COMn names; null when it is unset or empty.
const char* PortVariable(std::uint8_t port) {
  const std::string name = "KAVELLA_COM" + std::to_string(port);
  const char* chosen = std::getenv(name.c_str());
  return chosen != nullptr && *chosen != '\0' ? chosen : nullptr;
}

}  // namespace

std::string ComPortDevicePath(std::uint8_t port) {
  if (const char* chosen = PortVariable(port)) return chosen;
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool PortVariableSet(std::uint8_t port) { return PortVariable(port) != nullptr; }

std::string SerialDevicePath(std::uint8_t port) {
  const std::string named = CommandLinePort();
  return named.empty() ? ComPortDevicePath(port) : named;
}

std::vector<PortDevice> PortDevicesInForce() {
  std::vector<PortDevice> devices;
  for (std::uint8_t port = 1; port <= 4; ++port) {
    devices.push_back(
        {.port = port, .path = ComPortDevicePath(port), .named = PortVariableSet(port)});
  }
  return devices;
}

std::vector<SerialDeviceFacts> TermiosSerialPorts::DescribeDevices() const {
  return DescribeSerialDevices({}, PortDevicesInForce(), [this](const std::string& path) {
    return HoldOnDevice(path, lockFolders_);
  });
}

bool TermiosSerialPorts::Note(std::uint8_t port, PortTrouble trouble) {
  if (port >= 1 && static_cast<std::size_t>(port) <= std::size(troubles_)) {
    troubles_[port - 1] = trouble;
  }
  return trouble == PortTrouble::None;
}

PortTrouble TermiosSerialPorts::Trouble(std::uint8_t port) const {
  const bool numbered = port >= 1 && static_cast<std::size_t>(port) <= std::size(troubles_);
  return numbered ? troubles_[port - 1] : PortTrouble::None;
}

bool TermiosSerialPorts::Detect(std::uint8_t port) {
  const int fd = OpenNode(SerialDevicePath(port));
  if (fd < 0) {
    Note(port, TroubleOf(errno));
    return false;
  }
  const bool terminal = isatty(fd) != 0;
  close(fd);
  return Note(port, terminal ? PortTrouble::None : PortTrouble::NotATerminal);
}

std::unique_ptr<SerialDevice> TermiosSerialPorts::Open(std::uint8_t port) {
  const std::string path = SerialDevicePath(port);
  const int fd = OpenNode(path);
  if (fd < 0) {
    Note(port, TroubleOf(errno));
    return nullptr;
  }
  // Each refusal below closes the device again; none changes a setting of it.
  const auto refuse = [&](PortTrouble trouble) -> std::unique_ptr<SerialDevice> {
    close(fd);
    Note(port, trouble);
    return nullptr;
  };
  if (isatty(fd) == 0) return refuse(PortTrouble::NotATerminal);
  // Root's open succeeds even where another program has set exclusive mode: the mode is
  // read back, and left as it is.
  if (InExclusiveMode(fd)) return refuse(PortTrouble::InUse);
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return refuse(TroubleOf(errno));
  DeviceLockFile lockFile;
  if (lockFile.Take(lockFolders_, path) != 0) return refuse(PortTrouble::InUse);
  // Failures from here on have no cause the user could act on.
  if (ioctl(fd, TIOCEXCL) != 0) return refuse(PortTrouble::None);
  Note(port, PortTrouble::None);
  return std::make_unique<TermiosDevice>(fd, std::move(lockFile));
}

DeviceHold HoldOnDevice(const std::string& path, const LockFolders& folders) {
  if (const long pid = LiveLockHolder(folders, path); pid != 0) {
    return {.kind = DeviceHold::Kind::LockFile, .pid = pid};
  }
  const int fd = OpenNode(path);
  if (fd < 0) {
    return {.kind = errno == EBUSY ? DeviceHold::Kind::ExclusiveMode : DeviceHold::Kind::NotKnown};
  }
  DeviceHold hold;
  if (isatty(fd) == 0) {
    hold.kind = DeviceHold::Kind::NotKnown;
  } else if (InExclusiveMode(fd)) {
    hold.kind = DeviceHold::Kind::ExclusiveMode;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    hold.kind = errno == EWOULDBLOCK ? DeviceHold::Kind::AdvisoryLock : DeviceHold::Kind::NotKnown;
  }
  close(fd);  // which also lets go of the advisory lock taken to look
  return hold;
}

}  // namespace host

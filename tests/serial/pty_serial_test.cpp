// The driver on a real pseudo-terminal: the test holds the master side (the register's end of
// the cable) and points COM1 at the slave; the ports keep their lock files in a folder of the
// test's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "host/serial_device.h"
#include "host/termios_serial.h"
#include "serial/serial_port.h"
#include "tests/serial/port_steps.h"
#include "tests/serial/real_time.h"
#include "trace/wire_trace.h"

namespace {

using namespace std::chrono_literals;

class PtySerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lockFolder_ =
        (std::filesystem::temp_directory_path() / ("kavella-locks-" + std::to_string(getpid())))
            .string();
    std::filesystem::remove_all(lockFolder_);
    std::filesystem::create_directories(lockFolder_);
    ports_ = std::make_unique<host::TermiosSerialPorts>(host::LockFolders{lockFolder_});
    host::UseSerialPorts(*ports_);
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    // The slave starts cooked (echo, line editing, CR and LF translated); only the driver's
    // own settings make it raw.
    slave_ = ptsname(master_);
    setenv("KAVELLA_COM1", slave_.c_str(), 1);
  }
  void TearDown() override {
    port.reset();
    port2.reset();
    if (master_ >= 0) close(master_);
    unsetenv("KAVELLA_COM1");
    unsetenv("KAVELLA_COM2");
    host::UseSerialPorts(host::SystemSerialPorts());
    std::filesystem::remove_all(lockFolder_);
  }

  void WriteMaster(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the slave side sent, until `count` bytes or nothing more comes for a while.
  std::string ReadMaster(std::size_t count) {
    std::string got;
    char chunk[512];
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Does `act` on the register's end of the cable after `pause`, while the test waits.
  static std::thread Later(std::chrono::milliseconds pause, std::function<void()> act) {
    return std::thread([pause, act = std::move(act)] {
      std::this_thread::sleep_for(pause);
      act();
    });
  }
  // Pulls the plug (closes the register's end) after `pause` while COM1 awaits `count` bytes;
  // returns how long the wait took.
  std::chrono::steady_clock::duration AwaitAsPlugIsPulled(std::chrono::milliseconds pause,
                                                          std::uint16_t count) {
    const int master = master_;
    std::thread plug = Later(pause, [master] { close(master); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port->AwaitBytes(count, 5000));
    const auto took = std::chrono::steady_clock::now() - start;
    plug.join();
    master_ = -1;
    EXPECT_TRUE(port->DeviceGone());
    return took;
  }

  int master_ = -1;
  std::string slave_;
  std::string lockFolder_;
  std::unique_ptr<host::TermiosSerialPorts> ports_;
  std::unique_ptr<SerialPort> port;  // COM1
  std::unique_ptr<SerialPort> port2;
};

// Every byte value, the control codes of the link and XON/XOFF among them, passes untouched.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

TEST_F(PtySerialTest, BytesGoBothWaysUntouched) {
  EXPECT_TRUE(DetectUart(1));
  OpenOnLine(port);
  const std::string bytes = AllBytes();
  WriteMaster(bytes.substr(0, 200));
  ASSERT_TRUE(Eventually([&] { return port->BytesInBuffer(Ring::Receive) == 200; }));
  EXPECT_EQ(Take(*port, 200), bytes.substr(0, 200));
  WriteMaster(bytes.substr(200));
  ASSERT_TRUE(Eventually([&] { return port->BytesInBuffer(Ring::Receive) == 56; }));
  EXPECT_EQ(Take(*port, 56), bytes.substr(200));

  port->PutString(bytes.substr(0, 255));
  port->PutByte(0xFF);
  EXPECT_EQ(ReadMaster(256), bytes);
  EXPECT_EQ(port->LastLineStatus(), 0);  // a pseudo-terminal keeps no error counters
  EXPECT_FALSE(port->DeviceGone());
  port->Close();
}

// The trace records the bytes as the driver moves them, and closing the port writes the last
// burst (the queued EOT that went out while the port closed among them).
TEST_F(PtySerialTest, TracedPortRecordsEveryBurstUntilItCloses) {
  const std::string trace =
      (std::filesystem::temp_directory_path() / ("kavella-trace-" + std::to_string(getpid())))
          .string();
  ASSERT_EQ(trace::OpenWireTrace(trace, "Kavella test"), std::nullopt);
  OpenOnLine(port);
  port->Trace("upload");
  WriteMaster("0296\x05");
  ASSERT_TRUE(port->AwaitBytes(5, 5000));
  EXPECT_EQ(Take(*port, 5), "0296\x05");
  port->PutByte(0x06);
  EXPECT_EQ(ReadMaster(1), "\x06");
  const std::string block =
      "\x02"
      "0" +
      std::string(138, '7') + "\r";
  WriteMaster(block);
  ASSERT_TRUE(port->AwaitBytes(141, 5000));
  EXPECT_EQ(Take(*port, 141), block);
  port->PutByte(0x04);
  port->Close();
  EXPECT_EQ(ReadMaster(1), "\x04");

  std::ifstream file(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // A burst's time is left out: it is the machine's.
    const std::size_t direction = line.find_first_of("EP");
    if (!line.empty() && line[0] == ' ' && direction != std::string::npos) {
      line = line.substr(direction);
    }
    lines.push_back(line);
  }
  std::filesystem::remove(trace);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].starts_with("== Kavella test upload ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" COM1 " + slave_ + " line 9600 7O1 (read back 9600 8N1)"))
      << lines[0];
  const std::vector<std::string> bursts(lines.begin() + 1, lines.end() - 1);
  EXPECT_EQ(bursts, (std::vector<std::string>{"ECR> 0296<ENQ>", "PC>  <ACK>",
                                              "ECR> <STX>0" + std::string(138, '7') + "<CR>",
                                              "PC>  <EOT>"}));
  EXPECT_TRUE(lines.back().starts_with("closed: ")) << lines.back();
}

TEST_F(PtySerialTest, ClosingLetsQueuedBytesGoOut) {
  OpenOnLine(port);
  const std::string block(141, 'A');
  port->PutString(block);
  port->PutByte(0x04);
  port->Close();
  EXPECT_EQ(ReadMaster(142), block + "\x04");
}

TEST_F(PtySerialTest, DeviceHeldElsewhereIsRefused) {
  // Another program holds it: a child process opens the port and waits to be told to go.
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    port = OpenPort(1, 256, 256);
    const char opened = port ? 'y' : 'n';
    (void)!write(fromChild[1], &opened, 1);
    char go;
    (void)!read(toChild[0], &go, 1);
    port->Close();
    _exit(opened == 'y' ? 0 : 1);
  }
  char opened = 0;
  ASSERT_EQ(read(fromChild[0], &opened, 1), 1);
  EXPECT_EQ(opened, 'y');
  EXPECT_FALSE(OpenPort(1, 256, 256));
  (void)!write(toChild[1], "g", 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);

  // The same program through another port naming the same device.
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  setenv("KAVELLA_COM2", slave_.c_str(), 1);
  EXPECT_FALSE(OpenPort(2, 256, 256));
  port->Close();
  port2 = OpenPort(2, 256, 256);
  EXPECT_TRUE(port2);
  port2->Close();
}

TEST_F(PtySerialTest, DevicesThatAreNoSerialPortsAreNotDetected) {
  char file[] = "/tmp/kavella-not-a-tty-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::string path;
    host::PortTrouble trouble;
  };
  for (const Case& c :
       {Case{.path = file, .trouble = host::PortTrouble::NotATerminal},
        Case{.path = "/dev/null", .trouble = host::PortTrouble::NotATerminal},
        Case{.path = "/tmp", .trouble = host::PortTrouble::Folder},
        Case{.path = "/nonexistent", .trouble = host::PortTrouble::Missing},
        Case{.path = "/nonexistent/ttyS9", .trouble = host::PortTrouble::Missing},
        Case{.path = std::string(file) + "/ttyS9", .trouble = host::PortTrouble::Missing}}) {
    SCOPED_TRACE(c.path);
    setenv("KAVELLA_COM1", c.path.c_str(), 1);
    EXPECT_FALSE(DetectUart(1));
    EXPECT_EQ(OpeningTrouble(1), c.trouble);
    EXPECT_FALSE(OpenPort(1, 256, 256));
    EXPECT_EQ(OpeningTrouble(1), c.trouble);
    EXPECT_EQ(PortDeviceName(1), c.path);
  }
  unlink(file);
}

// The id of "nobody": a user without rights to anything of the test's.
constexpr int kOrdinaryUser = 65534;

// What DetectUart and then OpenPort of COM2 (pointed at device) find in a child process of an
// ordinary user: the two causes as digits, or "?" when the child could not become that user.
std::string CausesForOrdinaryUser(const std::string& device) {
  int report[2];
  if (pipe(report) != 0) return "pipe";
  const pid_t child = fork();
  if (child == 0) {
    // Root opens any device node and ignores exclusive mode, so the child drops its rights.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)) {
      (void)!write(report[1], "?", 1);
      _exit(1);
    }
    // COM1 may be open in the parent: the child looks at COM2 alone.
    setenv("KAVELLA_COM2", device.c_str(), 1);
    char causes[2];
    const bool detected = DetectUart(2);
    causes[0] = static_cast<char>('0' + static_cast<int>(OpeningTrouble(2)));
    const bool opened = OpenPort(2, 256, 256) != nullptr;
    causes[1] = static_cast<char>('0' + static_cast<int>(OpeningTrouble(2)));
    (void)!write(report[1], causes, 2);
    _exit(detected || opened ? 1 : 0);
  }
  close(report[1]);
  std::string causes(2, '\0');
  const ssize_t got = read(report[0], causes.data(), 2);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != 2) return got == 1 ? causes.substr(0, 1) : "no report";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? causes : "detected or opened";
}

std::string Causes(host::PortTrouble detecting, host::PortTrouble opening) {
  return {static_cast<char>('0' + static_cast<int>(detecting)),
          static_cast<char>('0' + static_cast<int>(opening))};
}

// The causes the host gives for a device that is there but cannot be had: no permission on
// the node, another program's advisory lock, another program's exclusive mode.
TEST_F(PtySerialTest, ADeviceThatCannotBeHadTellsWhy) {
  using host::PortTrouble;
  ASSERT_EQ(chmod(slave_.c_str(), 0), 0);
  EXPECT_EQ(CausesForOrdinaryUser(slave_),
            Causes(PortTrouble::PermissionDenied, PortTrouble::PermissionDenied));

  // The test holds the advisory lock: the device is detected, but not opened.
  ASSERT_EQ(chmod(slave_.c_str(), 0620), 0);
  const int held = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(DetectUart(1));
  EXPECT_EQ(OpeningTrouble(1), PortTrouble::None);
  EXPECT_FALSE(OpenPort(1, 256, 256));
  EXPECT_EQ(OpeningTrouble(1), PortTrouble::InUse);
  close(held);
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  EXPECT_EQ(OpeningTrouble(1), PortTrouble::None);

  // This program holds it in exclusive mode: an ordinary user's open is refused outright.
  ASSERT_EQ(chmod(slave_.c_str(), 0666), 0);
  EXPECT_EQ(CausesForOrdinaryUser(slave_), Causes(PortTrouble::InUse, PortTrouble::InUse));
  port->Close();
}

// Root's open ignores exclusive mode, so the mode is read back: the device is in use, and the
// other program keeps its exclusive hold after this one has looked.
TEST_F(PtySerialTest, AnotherProgramsExclusiveModeIsRespectedAlsoByRoot) {
  const int held = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(ioctl(held, TIOCEXCL), 0);
  EXPECT_FALSE(OpenPort(1, 256, 256));
  EXPECT_EQ(OpeningTrouble(1), host::PortTrouble::InUse);
  EXPECT_EQ(host::HoldOnDevice(slave_, {lockFolder_}).kind, host::DeviceHold::Kind::ExclusiveMode);
  int exclusive = 0;
  ASSERT_EQ(ioctl(held, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);

  ASSERT_EQ(ioctl(held, TIOCNXCL), 0);
  EXPECT_EQ(host::HoldOnDevice(slave_, {lockFolder_}).kind, host::DeviceHold::Kind::None);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(host::HoldOnDevice(slave_, {lockFolder_}).kind, host::DeviceHold::Kind::AdvisoryLock);
  close(held);
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  port->Close();
}

std::string LockText(long pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", pid);
  return text;
}

// A process id that no process has: a child's, once it has ended.
long EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A child that has ended and is not waited for until the object goes: a zombie, as a
// container whose first process reaps nothing keeps them.
class UnreapedProcess {
 public:
  UnreapedProcess() : pid_(fork()) {
    if (pid_ == 0) _exit(0);
    // Ended once its state says so; the wait below would reap it.
    for (int i = 0; i < 1000 && !Zombie(); ++i) usleep(1000);
  }
  ~UnreapedProcess() { waitpid(pid_, nullptr, 0); }
  UnreapedProcess(const UnreapedProcess&) = delete;
  UnreapedProcess& operator=(const UnreapedProcess&) = delete;
  long Pid() const { return pid_; }

 private:
  bool Zombie() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text(std::istreambuf_iterator<char>(stat), {});
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && text.compare(close, 3, ") Z") == 0;
  }
  pid_t pid_;
};

std::optional<std::string> FileText(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Another program's live lock file (under the node's name, or the name of a link to it that the
// program was given) holds the device; a stale one or none does not, and then the port's own
// file holds it while it is open and is gone once it is closed.
TEST_F(PtySerialTest, LockFilesOfOtherProgramsAreRespectedAndOursLastsWhileThePortIsOpen) {
  const std::string link = lockFolder_ + "/ttyUSB7";
  ASSERT_EQ(symlink(slave_.c_str(), link.c_str()), 0);
  const std::string nodeLock =
      lockFolder_ + "/LCK.." + std::filesystem::path(slave_).filename().string();
  const std::string linkLock = lockFolder_ + "/LCK..ttyUSB7";
  setenv("KAVELLA_COM1", link.c_str(), 1);
  struct Case {
    const char* what;
    std::string lockFile = {};  // none: empty
    std::string text = {};
    bool opens;
  };
  const long live = getppid();
  const UnreapedProcess unreaped;
  const Case cases[] = {
      {.what = "none", .opens = true},
      {.what = "live", .lockFile = nodeLock, .text = LockText(live), .opens = false},
      {.what = "live, by the link's name",
       .lockFile = linkLock,
       .text = LockText(live),
       .opens = false},
      {.what = "without an id", .lockFile = nodeLock, .text = "busy\n", .opens = false},
      {.what = "stale", .lockFile = nodeLock, .text = LockText(EndedProcess()), .opens = true},
      {.what = "of a process not waited for",
       .lockFile = nodeLock,
       .text = LockText(unreaped.Pid()),
       .opens = true},
      {.what = "stale, as old programs wrote it",
       .lockFile = linkLock,
       .text = std::to_string(EndedProcess()) + "\n",
       .opens = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.lockFile.empty()) std::ofstream(c.lockFile) << c.text;
    const host::DeviceHold hold = host::HoldOnDevice(link, {lockFolder_});
    if (c.opens) {
      EXPECT_EQ(hold.kind, host::DeviceHold::Kind::None);
      port = OpenPort(1, 256, 256);
      ASSERT_TRUE(port);
      EXPECT_EQ(FileText(nodeLock), LockText(getpid()));
      EXPECT_EQ(host::HoldOnDevice(link, {lockFolder_}).pid, 0) << "its own lock holds nothing";
      port->Close();
      EXPECT_FALSE(std::filesystem::exists(nodeLock));
    } else {
      EXPECT_EQ(hold.kind, host::DeviceHold::Kind::LockFile);
      EXPECT_EQ(hold.pid, c.text == "busy\n" ? -1 : live);
      EXPECT_FALSE(OpenPort(1, 256, 256));
      EXPECT_EQ(OpeningTrouble(1), host::PortTrouble::InUse);
      EXPECT_EQ(FileText(c.lockFile), c.text) << "another program's file stays";
    }
    std::filesystem::remove(c.lockFile);
    std::filesystem::remove(nodeLock);
  }
  EXPECT_EQ(
      std::vector<std::filesystem::path>(std::filesystem::directory_iterator(lockFolder_), {}),
      std::vector<std::filesystem::path>{link})
      << "no file of its own is left behind";
}

// Where no lock folder can be written the port is had without a lock file.
TEST_F(PtySerialTest, APortIsHadWithoutALockFolder) {
  host::TermiosSerialPorts ports({lockFolder_ + "/missing", "/proc"});
  host::UseSerialPorts(ports);
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  port->Close();
  host::UseSerialPorts(*ports_);
}

TEST_F(PtySerialTest, PulledPlugEndsTheLine) {
  OpenOnLine(port);
  WriteMaster("ab");
  ASSERT_TRUE(Eventually([&] { return port->BytesInBuffer(Ring::Receive) == 2; }));
  EXPECT_EQ(port->Trouble(), host::PortTrouble::None);
  close(master_);
  master_ = -1;
  ASSERT_TRUE(Eventually([&] { return port->DeviceGone(); }));
  EXPECT_EQ(port->Trouble(), host::PortTrouble::Disconnected);
  port->PutString("after the plug");
  EXPECT_EQ(Take(*port, 3), std::string("ab\0", 3));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  port->Close();
}

// The wait for bytes ends for bytes the peer writes meanwhile, gives up
// when too few come (keeping those that did), and ends when the plug is pulled.
TEST_F(PtySerialTest, AwaitBytesEndsForThePeersBytesTheTimeLimitOrThePlug) {
  OpenOnLine(port);
  EXPECT_FALSE(port->AwaitBytes(1, 20));
  const int master = master_;
  std::thread peer = Later(20ms, [master] { (void)write(master, "abc", 3); });
  EXPECT_TRUE(port->AwaitBytes(3, 5000));
  peer.join();
  EXPECT_EQ(Take(*port, 3), "abc");

  WriteMaster("de");
  EXPECT_FALSE(port->AwaitBytes(3, 50));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 2);

  AwaitAsPlugIsPulled(20ms, 3);
  EXPECT_EQ(Take(*port, 2), "de");
  port->Close();
}

// A plug pulled while the program is busy elsewhere between its waits (a slow disk, the cancel
// box) is seen at the next look, without another wait.
TEST_F(PtySerialTest, APlugPulledAfterAWaitIsSeenWithoutAnotherWait) {
  OpenOnLine(port);
  EXPECT_FALSE(port->AwaitBytes(1, 20));
  close(master_);
  master_ = -1;
  EXPECT_TRUE(Eventually([&] { return port->DeviceGone(); }));
  port->Close();
}

// The link waits for a block in slices and looks at the ring between them, which takes in what
// the device holds. A wait for the rest still ends as its last byte comes.
TEST_F(PtySerialTest, ASlicedWaitEndsForItsLastByteAfterALookBetweenTheSlices) {
  OpenOnLine(port);
  EXPECT_FALSE(port->AwaitBytes(2, 5));
  WriteMaster("a");
  for (int look = 0; look < 1000 && port->BytesInBuffer(Ring::Receive) == 0; ++look) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(port->BytesInBuffer(Ring::Receive), 1);
  const int master = master_;
  std::thread peer = Later(20ms, [master] { (void)write(master, "b", 1); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port->AwaitBytes(2, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  peer.join();
  EXPECT_EQ(Take(*port, 2), "ab");
  port->Close();
}

// A flush throws away what the device still holds: the bytes that come after a wait are in the
// device, not the ring, and only the flush's read finds them. What comes after the flush is
// what the next wait gets.
TEST_F(PtySerialTest, AFlushThrowsAwayWhatTheDeviceHolds) {
  OpenOnLine(port);
  EXPECT_FALSE(port->AwaitBytes(1, 5));
  WriteMaster("stale");
  std::this_thread::sleep_for(20ms);
  port->FlushBuffers(Rings::Receive);
  WriteMaster("x");
  EXPECT_TRUE(port->AwaitBytes(1, 5000));
  EXPECT_EQ(Take(*port, 1), "x");
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  port->Close();
}

// On a slow line a wait for a long block sleeps through most of the block's time on the line;
// a pulled plug still ends it at once, not at its time limit. The bytes that had come before
// the wait are kept, though a look just before they came had found the ring empty: the wait
// reads the device before it sleeps, and a hang-up throws away what the device still holds.
TEST_F(PtySerialTest, APulledPlugEndsALongWaitOnASlowLine) {
  port = OpenPort(1, 256, 256);
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->SetLineParams(
      {.baud = 300, .dataBits = 8, .parity = host::Parity::None, .stopBits = 1}));
  EXPECT_EQ(port->BytesInBuffer(Ring::Receive), 0);
  WriteMaster("0123456789");
  EXPECT_LT(AwaitAsPlugIsPulled(50ms, 200), 2s);
  EXPECT_EQ(Take(*port, 10), "0123456789");
  port->Close();
}

}  // namespace

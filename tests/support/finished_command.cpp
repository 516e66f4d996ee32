/*
 * Forks a child that redirects its standard streams and becomes the built program, while the
 * parent waits for it and then reads both outputs back from temporary files. Set-up that fails in
 * the child shows as exit status 126, a failed execv as 127.
 */
#include "tests/support/finished_command.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace e2e {
namespace {

// Everything in a file the child wrote through its own descriptor.
std::string ReadBack(std::FILE* file) {
  std::string text;
  // The child's descriptor shares its file offset with this stream, so after the child's writes
  // the position is at the end.
  std::rewind(file);
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    text.append(chunk, got);
  }
  std::fclose(file);
  return text;
}

}  // namespace

FinishedCommand RunToEnd(const std::vector<std::string>& arguments, const std::string& directory,
                         const std::string& outputFile, std::uint64_t addressSpace) {
  FinishedCommand finished;
  // Unnamed files rather than pipes: a child that fills one output while the test reads the
  // other cannot stall.
  std::FILE* out = std::tmpfile();
  std::FILE* error = std::tmpfile();
  if (out == nullptr || error == nullptr) {
    if (out != nullptr) std::fclose(out);
    if (error != nullptr) std::fclose(error);
    return finished;
  }
  std::vector<std::string> words = {KAVELLA_BUILD_DIR "/kavella"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    // Opened before chdir, so a relative outputFile is resolved against the caller's directory.
    // Without O_CREAT, the file must already exist.
    const int output = outputFile.empty() ? fileno(out) : open(outputFile.c_str(), O_WRONLY);
    if (nothing < 0 || output < 0) _exit(126);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    // The limit survives execv and so binds the program itself; zero leaves the inherited limit
    // alone.
    const rlimit limit{addressSpace, addressSpace};
    if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    dup2(nothing, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(fileno(error), STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit keeps the child from flushing stdio buffers copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  pid_t waited = -1;
  if (child > 0) {
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
  }
  if (waited == child && WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  // A child killed by SIGKILL, signal 9, gives 137.
  if (waited == child && WIFSIGNALED(status)) finished.status = 128 + WTERMSIG(status);
  finished.out = ReadBack(out);
  finished.error = ReadBack(error);
  return finished;
}

}  // namespace e2e

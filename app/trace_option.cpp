/*
 * Picks the trace file in one pass over the arguments, moving the ones it keeps down over the
 * option, and then opens it. With neither the option nor the variable set, it succeeds without
 * opening anything.
 */
#include "app/trace_option.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/usage.h"
#include "host/wire_trace.h"

namespace {

constexpr std::string_view kOption = "--trace";

void Complain(const std::string& text) { std::fputs(("kavella: " + text + "\n").c_str(), stderr); }

}  // namespace

bool OpenRequestedTrace(int& argc, char** argv) {
  std::string path;
  bool given = false;
  // The program's name stays in place, so "kavella --trace t.log /S" becomes "kavella /S" with
  // argc 2.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    const bool option = argument == kOption || argument.starts_with(std::string(kOption) + "=");
    if (option && given) {
      Complain("--trace is given more than once");
      return false;
    }
    if (argument == kOption) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        Complain("--trace needs the name of a file");
        return false;
      }
      path = argv[++i];
      given = true;
    } else if (argument.starts_with(std::string(kOption) + "=")) {
      path = argument.substr(kOption.size() + 1);
      given = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  // At most this rewrites the null pointer that already ends argv, since kept never exceeds argc.
  argv[kept] = nullptr;
  argc = kept;
  // The command line comes before the variable.
  if (!given) {
    const char* variable = std::getenv("KAVELLA_TRACE");
    if (variable == nullptr || *variable == '\0') return true;
    path = variable;
  }
  // Catches "--trace=" with nothing after it; the other ways to name a file have been checked
  // above.
  if (path.empty()) {
    Complain("--trace needs the name of a file");
    return false;
  }
  std::string cause;
  if (host::OpenWireTrace(path, kProgramVersion, cause)) return true;
  Complain("cannot open the trace file " + path + ": " + cause);
  return false;
}

/*
 * Checks device name matching, the DOS version gate and the test for regular files. The version
 * tests steer CheckDosVersion through an override; refusals run in a child process, because there
 * the call ends the process.
 */
#include "system/dos_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/dos_version.h"

namespace {

// Case is ignored and one trailing colon is accepted, except after CLOCK$. OM1 and CO catch a
// match on a mere part of a reserved name.
TEST(IsDosDeviceName, KnowsTheReservedNames) {
  struct Case {
    const char* name;
    bool device;
  } cases[] = {
      {"con", true},      {"CON:", true},     {"Lpt2", true}, {"CLOCK$", true}, {"nul", true},
      {"com4:", true},    {"CONS", false},    {"OM1", false}, {"COM5", false},  {"CO", false},
      {"CLOCK$:", false}, {"CLOCK$X", false}, {"", false},    {"AUX::", false}, {"PRN.DMP", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosDeviceName(c.name), c.device) << c.name;
}

TEST(CheckDosVersion, PassesFrom330) {
  // Returning at all is the pass, since a refusal exits.
  CheckDosVersion();
  for (const host::DosVersion version : {host::DosVersion{3, 30}, host::DosVersion{4, 0}}) {
    host::OverrideDosVersion(version);
    CheckDosVersion();
  }
  // Clears the override so that it does not reach later tests.
  host::OverrideDosVersion(std::nullopt);
}

TEST(CheckDosVersionDeathTest, RefusesBefore330WithExitCode1) {
  // EXPECT_EXIT matches only stderr, so the child redirects stdout to a file that the parent reads
  // afterwards. Exit code 99 tells a failed redirection from a refusal.
  const std::string output = testing::TempDir() + "dos_version_refusal.txt";
  EXPECT_EXIT(
      {
        if (std::freopen(output.c_str(), "wb", stdout) == nullptr) std::_Exit(99);
        host::OverrideDosVersion(host::DosVersion{3, 20});
        CheckDosVersion();
      },
      testing::ExitedWithCode(1), "");
  std::ifstream file(output, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(written, "\r\n\xFE Sorry, you need DOS 3.30 or later.\r\n");
  unlink(output.c_str());
  // The minor number 99 is above 30, so this is refused only if the major number decides first.
  EXPECT_EXIT(
      {
        host::OverrideDosVersion(host::DosVersion{2, 99});
        CheckDosVersion();
      },
      testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

TEST(FileExists, OnlyRegularFiles) {
  const std::string file = testing::TempDir() + "kavella_file_exists.txt";
  // The temporary stream closes at the end of this statement, so the byte is written before the
  // check.
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(testing::TempDir()));
  unlink(file.c_str());
  EXPECT_FALSE(FileExists(file));
}

}  // namespace

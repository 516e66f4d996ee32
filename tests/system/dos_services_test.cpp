#include "system/dos_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

// Tests that pass, fail, end early or die on purpose, in a program built on
// the unit tests' own main (a working directory of its own, under TMPDIR):
// check-clean-up.sh runs each and looks at what it leaves behind. ctest does
// not run them itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "GTestCompat.h"
#include "TestTerminal.h"

namespace {

bool isDirectory(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The working directory, for the check to find it while the program runs.
void sayWhere() {
  std::printf("[ folder  ] %s\n", testterm::workDir().c_str());
  std::fflush(stdout);
}

// What a test may leave in its working directory: folders it made
// read-only and unreadable with files in them, and a link to a file outside,
// named by WILDJOG_PROBE_OUTSIDE, which must outlive the folder.
TEST(Probe, Passes) {
  sayWhere();
  const std::string dir = testterm::workDir();
  for (const char *name : {"read-only", "unreadable"}) {
    ASSERT_EQ(::mkdir((dir + name).c_str(), 0755), 0) << name;
    std::ofstream(dir + name + "/file") << "kept inside\n";
  }
  ASSERT_EQ(::chmod((dir + "read-only").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir + "unreadable").c_str(), 0), 0);
  const char *outside = std::getenv("WILDJOG_PROBE_OUTSIDE");
  ASSERT_NE(outside, nullptr);
  ASSERT_EQ(::symlink(outside, (dir + "outside").c_str()), 0);
}

// A death test's child is a copy of the program, or the program started
// again: ending through exit(), it runs the exit handlers, and must leave
// its parent's folder alone.
TEST(Probe, DeathTestChildrenLeaveTheFolderAlone) {
  for (const char *style : {"fast", "threadsafe"}) {
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "") << style;
    EXPECT_TRUE(isDirectory(testterm::workDir())) << "gone after a child of style " << style;
  }
}

TEST(Probe, FailsAnAssertion) {
  sayWhere();
  ASSERT_TRUE(false) << "failing on purpose";
}

TEST(Probe, ExitsEarly) {
  sayWhere();
  std::exit(3);
}

TEST(Probe, Aborts) {
  sayWhere();
  std::abort();
}

// Until the check kills it, as ctest does at a test's timeout.
TEST(Probe, Hangs) {
  sayWhere();
  std::this_thread::sleep_for(std::chrono::minutes(5));
  FAIL() << "never killed";
}

}  // namespace

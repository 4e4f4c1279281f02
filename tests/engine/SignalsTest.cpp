#include "Signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "GTestCompat.h"

namespace {

constexpr int kOwnStatus = 42;

void exitWithOwnStatus(int) { _exit(kOwnStatus); }

// A crash signal's handler gives the terminal back, then hands the signal to
// the action that was there before the game's (a sanitizer's, a debugger's):
// each signal to its own, whatever the others had.
[[noreturn]] void crashReachesItsOwnEarlierAction(int crash) {
  std::signal(crash, exitWithOwnStatus);
  Signals::catchAll();
  std::raise(crash);
  std::_Exit(0);  // the earlier action never ran
}

TEST(SignalsDeathTest, ACrashGoesOnToItsOwnEarlierAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(crash);
    EXPECT_EXIT(crashReachesItsOwnEarlierAction(crash), ::testing::ExitedWithCode(kOwnStatus), "");
  }
}

}  // namespace

#include "Signals.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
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

// A real fault (here a write to a page that may not be written) reaches the
// earlier action as the fault it is, with its code and address, not as a
// signal sent again: what a sanitizer or a core dump reports of it.
constexpr int kAsAFault = 43;
constexpr int kAsSent = 44;
volatile void *faultAt = nullptr;

void tellHowItCame(int, siginfo_t *info, void *) {
  _exit(info->si_code > 0 && info->si_addr == faultAt ? kAsAFault : kAsSent);
}

[[noreturn]] void aFaultReachesItsEarlierActionAsAFault() {
  void *const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  faultAt = page;
  struct sigaction earlier = {};
  earlier.sa_sigaction = tellHowItCame;
  earlier.sa_flags = SA_SIGINFO;
  sigemptyset(&earlier.sa_mask);
  sigaction(SIGSEGV, &earlier, nullptr);
  Signals::catchAll();
  *static_cast<volatile char *>(page) = 1;
  std::_Exit(0);  // the write went through
}

TEST(SignalsDeathTest, AFaultReachesItsEarlierActionAsAFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(aFaultReachesItsEarlierActionAsAFault(), ::testing::ExitedWithCode(kAsAFault), "");
}

// The handlers of a resize and of a continue only note their signal: a read
// (or a write to the terminal) that one cuts into goes on, rather than
// failing with EINTR in the middle of curses' work.
[[noreturn]] void aReadCutIntoGoesOn(int signal) {
  Signals::catchAll();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    std::_Exit(2);
  }
  const pid_t reader = getpid();
  if (fork() == 0) {
    usleep(50000);  // the reader is waiting by then
    kill(reader, signal);
    usleep(50000);
    const ssize_t sent = write(pipeFds[1], "x", 1);
    _exit(sent == 1 ? 0 : 2);
  }
  char got = 0;
  const ssize_t n = read(pipeFds[0], &got, 1);
  std::_Exit(n == 1 && got == 'x' ? 0 : 1);
}

TEST(SignalsDeathTest, AReadThatAResizeOrAContinueCutsIntoGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(aReadCutIntoGoesOn(signal), ::testing::ExitedWithCode(0), "");
  }
}

// A signal stack already set up by the caller (or a sanitizer) is the one
// the handlers run on; the game sets its own only where there is none.
[[noreturn]] void aCallersSignalStackIsKept() {
  static char callers[256 * 1024];
  stack_t own = {};
  own.ss_sp = callers;
  own.ss_size = sizeof callers;
  sigaltstack(&own, nullptr);
  Signals::catchAll();
  stack_t now = {};
  sigaltstack(nullptr, &now);
  std::_Exit(now.ss_sp == callers && now.ss_size == sizeof callers ? 0 : 1);
}

[[noreturn]] void aSignalStackIsProvidedWhereThereIsNone() {
  stack_t none = {};
  none.ss_flags = SS_DISABLE;
  sigaltstack(&none, nullptr);
  Signals::catchAll();
  stack_t now = {};
  sigaltstack(nullptr, &now);
  std::_Exit((now.ss_flags & SS_DISABLE) == 0 && now.ss_size > 0 ? 0 : 1);
}

TEST(SignalsDeathTest, ACallersSignalStackIsKeptAndOneIsProvidedWhereThereIsNone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(aCallersSignalStackIsKept(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(aSignalStackIsProvidedWhereThereIsNone(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

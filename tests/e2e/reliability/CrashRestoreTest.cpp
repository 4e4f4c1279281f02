// A crash gives the terminal back, exactly as it was, before the process dies
// of it, where that is out of the ordinary: a stack overflow, which leaves
// the handler no stack of the game's own to run on, an input open for reading
// only, a terminal that takes its bytes a few at a time, and terminal
// descriptions whose undoing holds padding or is overlong. A crash after the
// game has already given the terminal back writes nothing and leaves a line
// typed meanwhile for the shell. Each game leads its own session, so no shell
// repairs the terminal behind it. (Each crash signal sent, from its own
// session and from a shell, is a row of WaysOutTest's.)
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

// The sanitizers' own fault handlers would report the crash instead, and
// their signal stack would stand in for the game's.
const std::string kCrashAsanOptions = std::string(kPreloadAsanOptions) +
                                      ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                                      "handle_sigill=0:use_sigaltstack=0";

void noCoreFiles() {
  const rlimit none = {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

class Crash : public OwnSession {
 protected:
  // The crash cues preloaded (preload/CrashCue.cpp), with the one named set to
  // `value`; false where no library can be preloaded.
  bool preloadCue(const std::string &name, const std::string &value) {
    if (!kOnLinux) {
      return false;
    }
    environment = {
        {"LD_PRELOAD", WILDJOG_E2E_CRASH_CUE}, {"ASAN_OPTIONS", kCrashAsanOptions}, {name, value}};
    return true;
  }

  // Everything the game wrote before it died.
  void drainTheRest() {
    for (size_t had = std::string::npos; had != output.size();) {
      had = output.size();
      drain(50);
    }
  }

  ::testing::AssertionResult diedOf(int signalNumber) const {
    if (exited && WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not dead of signal " << signalNumber << ": status "
                                         << status << (exited ? "" : " (still running)");
  }
};

struct Cause {
  const char *name;
  int sent;            // the signal sent with kill, or 0
  int diesOf;          // the signal the process dies of
  bool inputReadOnly;  // the game's input opened apart, for reading only (`wildjog 0</dev/tty`)
  int writesOf;        // the terminal takes at most this many bytes a write, or 0 for any
};

void PrintTo(const Cause &cause, std::ostream *out) { *out << cause.name; }

constexpr const char *kOverflowKey = "!";  // ignored by the title page

const Cause kCauses[] = {
    // The game's read recurses until the stack runs out (preload/CrashCue.cpp).
    {"StackOverflow", 0, SIGSEGV, false, 0},
    // The restore writes where the picture goes, not to the input.
    {"SegvSentWithTheInputReadOnly", SIGSEGV, SIGSEGV, true, 0},
    // It writes all of its bytes however few the terminal takes at a time, one
    // included.
    {"SegvSentToATerminalTakingAByteAtATime", SIGSEGV, SIGSEGV, false, 1},
};

class CrashCause : public Crash, public ::testing::WithParamInterface<Cause> {};

TEST_P(CrashCause, GivesTheTerminalBackAsItWasAndDiesOfIt) {
  const Cause cause = GetParam();
  if (cause.sent == 0) {
    if (!preloadCue("WILDJOG_OVERFLOW_KEY", kOverflowKey)) {
      GTEST_SKIP() << "the overflow is preloaded with LD_PRELOAD, which only Linux's loader "
                      "takes this way";
    }
  } else if (cause.writesOf > 0) {
    if (!preloadCue("WILDJOG_SHORT_WRITES", std::to_string(cause.writesOf))) {
      GTEST_SKIP() << "the short writes are preloaded with LD_PRELOAD, which only Linux's "
                      "loader takes this way";
    }
  } else {
    environment = {{"ASAN_OPTIONS", kCrashAsanOptions}};
  }
  inputReadOnly = cause.inputReadOnly;
  ASSERT_NO_FATAL_FAILURE(start(noCoreFiles));
  if (cause.sent != 0) {
    ASSERT_EQ(::kill(pid, cause.sent), 0);
  } else {
    send(kOverflowKey);
  }
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game still runs after the crash";
  drainTheRest();
  EXPECT_TRUE(diedOf(cause.diesOf));
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Causes, CrashCause, ::testing::ValuesIn(kCauses), RowName());

// Terminal descriptions whose undoing is out of the ordinary: padding in it
// (a delay that curses turns into time, and that written as it stands shows
// on the screen), or so long that not all of it fits the room the crash
// restore keeps: then the normal screen and the cursor come back whole, and
// nothing is cut in the middle of a sequence.
struct Description {
  const char *name;
  const char *term;
  const char *source;  // compiled for the test with tic, or "" for an installed one
};

void PrintTo(const Description &row, std::ostream *out) { *out << row.name; }

std::string longSgr0() {
  std::string source = "longsgr|attributes reset the long way,\n\tsgr0=\\E(B\\E[m";
  for (int i = 0; i < 148; ++i) {
    source += "\\E[0m";  // 600 bytes in all
  }
  return source + ",\n\tuse=xterm-256color,\n";
}

const Description kDescriptions[] = {
    {"PaddedVt100", "vt100", ""},  // sgr0 is \E[m\017$<2>
    {"LongSgr0", "longsgr", "long"},
};

class CrashDescribed : public Crash, public ::testing::WithParamInterface<Description> {};

TEST_P(CrashDescribed, UndoesWholeSequencesWithoutPadding) {
  const Description row = GetParam();
  environment = {{"ASAN_OPTIONS", kCrashAsanOptions}, {"TERM", row.term}};
  if (*row.source != '\0') {
    const std::string database = dir + "/terminfo";
    {
      std::ofstream source(dir + "/long.ti");
      source << longSgr0();
    }
    const std::string compiled =
        shellOutput("tic -x -o " + quoted(database) + " " + quoted(dir + "/long.ti") + " 2>&1");
    if (!exists(database + "/l/longsgr") && !exists(database + "/6c/longsgr")) {
      GTEST_SKIP() << "tic could not compile the description: " << compiled;
    }
    environment.push_back({"TERMINFO", database});
  }
  // A vt100 has no alternate screen to wait for: the title page says the
  // game is up.
  ASSERT_NO_FATAL_FAILURE(launch(noCoreFiles));
  ASSERT_TRUE(waitForOutput("to start!", 10000, 0)) << "no title page";
  drainFor(300);  // the title page's frame written whole
  const size_t restored = output.size();
  ASSERT_EQ(::kill(pid, SIGSEGV), 0);
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game still runs after the crash";
  drainTheRest();
  EXPECT_TRUE(diedOf(SIGSEGV));
  EXPECT_EQ(output.find("$<"), std::string::npos) << "padding written as text";
  // Only the capabilities' own bytes: no NUL from beyond the end of one.
  EXPECT_EQ(output.find('\0', restored), std::string::npos) << "a NUL in the restore";
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Odd, CrashDescribed, ::testing::ValuesIn(kDescriptions), RowName());

// Keys typed for the game that it had not read when it crashed (here while
// it was stopped) were the game's: the restore drops them, so the shell reads
// none of them as a command.
TEST_F(Crash, DropsTheKeysTypedForTheGame) {
  if (underEmulator()) {
    // There a crash signal that waits while the game is stopped kills it at
    // times without its handler: 28 of 120 runs on three loaded cores under
    // arm64 emulation, none of 120 natively (as WaysOutTest's crashes after
    // a stop from outside).
    GTEST_SKIP() << "a user-mode emulator's delivery of a signal that waits out a stop";
  }
  environment = {{"ASAN_OPTIONS", kCrashAsanOptions}};
  ASSERT_NO_FATAL_FAILURE(start(noCoreFiles));
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  int state = 0;
  ASSERT_EQ(::waitpid(pid, &state, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(state));
  send("touch LEAKED\r");
  int waiting = 0;
  const auto begin = Clock::now();
  while (waiting == 0 && msSince(begin) < 5000 * slowdown()) {
    ::ioctl(slave, FIONREAD, &waiting);
    pauseMs(kFinePollMs);
  }
  ASSERT_GT(waiting, 0) << "the keys did not reach the terminal";
  ASSERT_EQ(::kill(pid, SIGSEGV), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game still runs after the crash";
  drainTheRest();
  EXPECT_TRUE(diedOf(SIGSEGV));
  ::ioctl(slave, FIONREAD, &waiting);
  EXPECT_EQ(waiting, 0) << "keys typed for the game were left for the shell";
  EXPECT_TRUE(givenBack());
}

// Once the game has given the terminal back, a crash (here in the process's
// exit) is no longer the game's to clean up after: the terminal is the
// shell's, and so is what was typed at it.
TEST_F(Crash, AfterTheEndWritesNothingAndKeepsALineTypedMeanwhile) {
  const std::string waiting = dir + "/waiting";
  if (!preloadCue("WILDJOG_CRASH_AFTER_END", waiting)) {
    GTEST_SKIP() << "the crash is preloaded with LD_PRELOAD, which only Linux's loader takes "
                    "this way";
  }
  ASSERT_NO_FATAL_FAILURE(start(noCoreFiles));
  send("q");
  const auto begin = Clock::now();
  while (!exists(waiting) && !gone() && msSince(begin) < 5000 * slowdown()) {
    drain(5);
  }
  ASSERT_TRUE(exists(waiting)) << "the game did not reach its exit";
  drainTheRest();
  const size_t end = output.size();
  const std::string line = "typed after the game\n";
  send(line);
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the process did not crash";
  drainTheRest();
  EXPECT_TRUE(diedOf(SIGSEGV));
  EXPECT_EQ(output.substr(end), "typed after the game\r\n") << "only the line's echo after the end";
  EXPECT_TRUE(givenBack());
  ::fcntl(slave, F_SETFL, O_NONBLOCK);
  char left[256] = {};
  const ssize_t n = ::read(slave, left, sizeof left);
  EXPECT_EQ(std::string(left, n > 0 ? static_cast<size_t>(n) : 0), line)
      << "the typed line is gone";
}

}  // namespace
}  // namespace reliability
}  // namespace e2e

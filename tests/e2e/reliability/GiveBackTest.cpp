// Every way the game gives its terminal back, on a pseudo-terminal it leads
// (no shell to repair anything behind it): the terminal's settings, its file
// status flags and every screen mode of OwnSession.h's table as they were
// before the game. A mode added to that table is checked on every row here.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>
#include <vector>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

// The sanitizers' own fault handlers would report a crash signal and abort;
// here the game's death of the signal itself is what is looked at.
constexpr const char *kPlainCrashes =
    "abort_on_error=1:detect_leaks=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
    "handle_sigill=0:handle_abort=0";

struct WayOut {
  const char *name;
  const char *first;  // typed on the title page a byte every 300 ms; or ""
  const char *typed;  // typed to end the game, or ""
  int sent;           // then sent with kill, or 0
  int diesOf;         // the signal it dies of, or 0 for exit status 0
  // Before the end, the game stopped from outside with this signal, the
  // shell's settings put back meanwhile as a shell does, then continued; or 0.
  int stoppedWith;
};

void PrintTo(const WayOut &row, std::ostream *out) { *out << row.name; }

const WayOut kWaysOut[] = {
    {"Q", "", "q", 0, 0, 0},
    {"CtrlC", "", "\x03", 0, SIGINT, 0},
    {"CtrlBackslash", "", "\x1c", 0, SIGQUIT, 0},
    // Each signal whose default ends a process.
    {"Int", "", "", SIGINT, SIGINT, 0},
    {"Term", "", "", SIGTERM, SIGTERM, 0},
    {"Hup", "", "", SIGHUP, SIGHUP, 0},
    {"Quit", "", "", SIGQUIT, SIGQUIT, 0},
    {"Usr1", "", "", SIGUSR1, SIGUSR1, 0},
    {"Usr2", "", "", SIGUSR2, SIGUSR2, 0},
    {"Alrm", "", "", SIGALRM, SIGALRM, 0},
    {"Pipe", "", "", SIGPIPE, SIGPIPE, 0},
    {"Vtalrm", "", "", SIGVTALRM, SIGVTALRM, 0},
    {"Prof", "", "", SIGPROF, SIGPROF, 0},
    {"Xcpu", "", "", SIGXCPU, SIGXCPU, 0},
    {"Xfsz", "", "", SIGXFSZ, SIGXFSZ, 0},
    // Each crash signal.
    {"Segv", "", "", SIGSEGV, SIGSEGV, 0},
    {"Bus", "", "", SIGBUS, SIGBUS, 0},
    {"Fpe", "", "", SIGFPE, SIGFPE, 0},
    {"Ill", "", "", SIGILL, SIGILL, 0},
    {"Abrt", "", "", SIGABRT, SIGABRT, 0},
    // Ctrl-Z, which the game leading its own session gives the terminal back
    // and takes it again for (nothing could continue a stopped process here),
    // then each kind of end.
    {"CtrlZThenQ", "\x1a", "q", 0, 0, 0},
    {"CtrlZTwiceThenQ", "\x1a\x1a", "q", 0, 0, 0},
    {"CtrlZThenTerm", "\x1a", "", SIGTERM, SIGTERM, 0},
    {"CtrlZThenSegv", "\x1a", "", SIGSEGV, SIGSEGV, 0},
    {"CtrlZTwiceThenAbrt", "\x1a\x1a", "", SIGABRT, SIGABRT, 0},
    // A stop the game did not make (a debugger, a job-control script; here
    // nothing but SIGSTOP stops the orphaned group), then each kind of end.
    {"StopThenQ", "", "q", 0, 0, SIGSTOP},
    {"CtrlZThenStopThenQ", "\x1a", "q", 0, 0, SIGSTOP},
    {"StopThenTerm", "", "", SIGTERM, SIGTERM, SIGSTOP},
    {"StopThenSegv", "", "", SIGSEGV, SIGSEGV, SIGSTOP},
};

bool isCrash(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
         signalNumber == SIGILL || signalNumber == SIGABRT;
}

int countOf(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

bool diedAsExpected(int status, int diesOf) {
  if (diesOf == 0) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == diesOf;
}

class GivenBack : public OwnSession, public ::testing::WithParamInterface<WayOut> {
 protected:
  // Stopped with `signal` and continued once the shell's settings are back on
  // the terminal: the game takes it again, screen and settings, by itself.
  void stopAndContinue(int signal) {
    const size_t mark = output.size();
    ASSERT_EQ(::kill(pid, signal), 0);
    int state = 0;
    const auto begin = Clock::now();
    while (::waitpid(pid, &state, WUNTRACED | WNOHANG) != pid) {
      ASSERT_LT(msSince(begin), 5000 * slowdown()) << "the game did not stop";
      drain(1);
    }
    ASSERT_TRUE(WIFSTOPPED(state)) << "status " << state;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(waitForOutput(kEnterAlternate, 5000, mark)) << "the screen was not taken again";
    termios now = {};
    ASSERT_EQ(::tcgetattr(slave, &now), 0);
    const auto taken = Clock::now();
    while ((now.c_lflag & ICANON) != 0 && msSince(taken) < 5000 * slowdown()) {
      drain(5);
      ::tcgetattr(slave, &now);
    }
    EXPECT_EQ(now.c_lflag & ICANON, 0u) << "the keys still wait for Enter";
  }
};

TEST_P(GivenBack, AsBeforeTheGame) {
  const WayOut row = GetParam();
  environment.push_back({"ASAN_OPTIONS", kPlainCrashes});
  ASSERT_NO_FATAL_FAILURE(start());
  for (const char *c = row.first; *c != '\0'; ++c) {
    send(std::string(1, *c));
    drainFor(300);
  }
  ASSERT_FALSE(gone()) << "status " << status;
  if (row.stoppedWith != 0) {
    ASSERT_NO_FATAL_FAILURE(stopAndContinue(row.stoppedWith));
  }
  if (*row.typed != '\0') {
    send(row.typed);
  }
  if (row.sent != 0) {
    ASSERT_EQ(::kill(pid, row.sent), 0);
  }
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game did not end";
  drainFor(20);
  EXPECT_TRUE(diedAsExpected(status, row.diesOf)) << "status " << status;
  EXPECT_TRUE(givenBack());
  if (!isCrash(row.diesOf)) {
    // Every Ctrl-Z a stop, with the terminal given back and taken again.
    const std::string log = readText(dir + "/quillwork.log");
    EXPECT_EQ(countOf(log, "stopped by Ctrl-Z"), countOf(row.first, "\x1a")) << log;
    EXPECT_EQ(countOf(log, "continued"), countOf(row.first, "\x1a")) << log;
    EXPECT_EQ(countOf(log, "taken back after a stop from outside"), row.stoppedWith != 0 ? 1 : 0)
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, GivenBack, ::testing::ValuesIn(kWaysOut), RowName());

// A signal at every moment of the start-up and of the shut-down: the terminal
// as before whatever the game had done by then. The start-up is swept from
// the fork, the shut-down from a q; the step and the span are coarse here
// (WILDJOG_SWEEP_STEP_US for a finer one).
struct Moment {
  const char *name;
  int signal;
  bool atTheEnd;  // after a q, else from the start
};

void PrintTo(const Moment &row, std::ostream *out) { *out << row.name; }

const Moment kMoments[] = {
    {"StartUpHup", SIGHUP, false},   {"StartUpQuit", SIGQUIT, false},
    {"StartUpSegv", SIGSEGV, false}, {"StartUpTerm", SIGTERM, false},
    {"ShutDownTerm", SIGTERM, true}, {"ShutDownSegv", SIGSEGV, true},
};

// The start-up takes a few milliseconds from the fork; the shut-down comes
// within a frame of the q, and a frame is 33 ms.
int sweepStepUs(bool atTheEnd) {
  const char *value = std::getenv("WILDJOG_SWEEP_STEP_US");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : (atTheEnd ? 500 : 100);
}

class SignalAt : public OwnSession, public ::testing::WithParamInterface<Moment> {};

TEST_P(SignalAt, EveryMomentLeavesTheTerminalAsBefore) {
  const Moment row = GetParam();
  const int spanUs = (row.atTheEnd ? 40000 : 12000) * slowdown();
  for (int us = 0; us <= spanUs; us += sweepStepUs(row.atTheEnd)) {
    SCOPED_TRACE("signal " + std::to_string(us) + " us after " + (row.atTheEnd ? "q" : "fork"));
    environment = {{"ASAN_OPTIONS", kPlainCrashes}};
    output.clear();
    exited = false;
    if (row.atTheEnd) {
      ASSERT_NO_FATAL_FAILURE(start());
      send("q");
    } else {
      ASSERT_NO_FATAL_FAILURE(launch());
    }
    ::usleep(static_cast<useconds_t>(us));
    ::kill(pid, row.signal);
    ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game did not end";
    drainFor(10);
    EXPECT_TRUE(givenBack());
    if (HasFailure()) {
      return;
    }
    closeTerminal();
    ::close(slave);
    slave = -1;
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalAt, ::testing::ValuesIn(kMoments), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e

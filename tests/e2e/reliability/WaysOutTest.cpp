// Every way out of the game, crossed with how it was started: leading a
// session of its own on a pseudo-terminal (as `xterm -e`, `ssh -t` or the
// desktop entry start it, with no shell to repair anything behind it), and
// from an interactive shell in a pane (under a wrapper where the row needs
// one). Either way the game ends as the row says (status 0, or dead of the
// signal) and the terminal is as it was before the game: its settings, its
// file status flags and the screen's modes. From the title page; SignalTest
// plays the ending signals in the other scenes. And a signal at every moment
// of the start-up and of the shut-down.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

struct WayOut {
  const char *name;
  const char *first;  // typed on the title page a byte at a time: each Ctrl-Z a stop and a return
  int stoppedWith;    // then a stop from outside (the shell's settings put back meanwhile) and a
                      // return, or 0
  int sent;           // then sent with kill, or 0
  int times;          // that many times at once
  const char *typed;  // then typed, or ""
  int ignored;        // ignored from the game's start (nohup, a launcher), or 0
  int diesOf;         // the signal it dies of, or 0 for exit status 0
};

void PrintTo(const WayOut &row, std::ostream *out) { *out << row.name; }

const WayOut kWaysOut[] = {
    {"Q", "", 0, 0, 1, "q", 0, 0},
    {"CtrlC", "", 0, 0, 1, "\x03", 0, SIGINT},
    {"CtrlBackslash", "", 0, 0, 1, "\x1c", 0, SIGQUIT},
    // Each signal whose default ends a process.
    {"Int", "", 0, SIGINT, 1, "", 0, SIGINT},
    // More arriving while the game shuts down.
    {"IntRepeated", "", 0, SIGINT, 6, "", 0, SIGINT},
    {"Term", "", 0, SIGTERM, 1, "", 0, SIGTERM},
    {"Hup", "", 0, SIGHUP, 1, "", 0, SIGHUP},
    {"Quit", "", 0, SIGQUIT, 1, "", 0, SIGQUIT},
    {"Usr1", "", 0, SIGUSR1, 1, "", 0, SIGUSR1},
    {"Usr2", "", 0, SIGUSR2, 1, "", 0, SIGUSR2},
    {"Alrm", "", 0, SIGALRM, 1, "", 0, SIGALRM},
    {"Pipe", "", 0, SIGPIPE, 1, "", 0, SIGPIPE},
    {"Vtalrm", "", 0, SIGVTALRM, 1, "", 0, SIGVTALRM},
    {"Prof", "", 0, SIGPROF, 1, "", 0, SIGPROF},
    {"Xcpu", "", 0, SIGXCPU, 1, "", 0, SIGXCPU},
    {"Xfsz", "", 0, SIGXFSZ, 1, "", 0, SIGXFSZ},
    // One that was ignored when the game started stays ignored: q ends it.
    {"IntIgnoredThenQ", "", 0, SIGINT, 1, "q", SIGINT, 0},
    {"HupIgnoredThenQ", "", 0, SIGHUP, 1, "q", SIGHUP, 0},
    {"Usr1IgnoredThenQ", "", 0, SIGUSR1, 1, "q", SIGUSR1, 0},
    // Each crash signal.
    {"Segv", "", 0, SIGSEGV, 1, "", 0, SIGSEGV},
    {"Bus", "", 0, SIGBUS, 1, "", 0, SIGBUS},
    {"Fpe", "", 0, SIGFPE, 1, "", 0, SIGFPE},
    {"Ill", "", 0, SIGILL, 1, "", 0, SIGILL},
    {"Abrt", "", 0, SIGABRT, 1, "", 0, SIGABRT},
    // Ctrl-Z (leading its own session, the game gives the terminal back and
    // takes it again at once: nothing could continue a stopped process; from
    // the shell, fg brings it back), then each kind of end.
    {"CtrlZThenQ", "\x1a", 0, 0, 1, "q", 0, 0},
    {"CtrlZTwiceThenQ", "\x1a\x1a", 0, 0, 1, "q", 0, 0},
    {"CtrlZThenTerm", "\x1a", 0, SIGTERM, 1, "", 0, SIGTERM},
    {"CtrlZThenSegv", "\x1a", 0, SIGSEGV, 1, "", 0, SIGSEGV},
    {"CtrlZTwiceThenAbrt", "\x1a\x1a", 0, SIGABRT, 1, "", 0, SIGABRT},
    // A stop the game did not make (a debugger, a job-control script, a
    // stray kill), then each kind of end.
    {"StopThenQ", "", SIGSTOP, 0, 1, "q", 0, 0},
    {"TtinThenQ", "", SIGTTIN, 0, 1, "q", 0, 0},
    {"TtouThenQ", "", SIGTTOU, 0, 1, "q", 0, 0},
    {"CtrlZThenStopThenQ", "\x1a", SIGSTOP, 0, 1, "q", 0, 0},
    {"StopThenTerm", "", SIGSTOP, SIGTERM, 1, "", 0, SIGTERM},
    {"StopThenSegv", "", SIGSTOP, SIGSEGV, 1, "", 0, SIGSEGV},
};

enum class Start { OwnSession, FromAShell };

const char *startName(Start start) { return start == Start::OwnSession ? "OwnSession" : "Shell"; }

bool isCrash(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
         signalNumber == SIGILL || signalNumber == SIGABRT;
}

// The signal the game leading its own session starts with ignored: set
// before the fork, read in the child.
int ignoredInTheChild = 0;
void ignoreTheRowsSignal() { ::signal(ignoredInTheChild, SIG_IGN); }

// The name env(1) knows a signal by.
std::string envName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return "INT";
    case SIGHUP:
      return "HUP";
    default:
      return "USR1";
  }
}

class WaysOut : public OwnSession, public ::testing::WithParamInterface<std::tuple<WayOut, Start>> {
 protected:
  void TearDown() override {
    if (shell) {
      shell->expectExitStatus(row().diesOf != 0 ? 128 + row().diesOf : 0);
      shell->checkRunEnd();
      shell.reset();
    }
    OwnSession::TearDown();
  }

  const WayOut &row() const { return std::get<0>(GetParam()); }
  bool own() const { return std::get<1>(GetParam()) == Start::OwnSession; }

  // The game on its title page.
  void startGame() {
    if (own()) {
      environment = {{"ASAN_OPTIONS", kPlainCrashes}};
      ignoredInTheChild = row().ignored;
      ASSERT_NO_FATAL_FAILURE(start(row().ignored != 0 ? ignoreTheRowsSignal : nullptr));
      return;
    }
    shell = std::make_unique<GameTerminal>();
    prepareShell(*shell);
    shell->addGameEnv("ASAN_OPTIONS", kPlainCrashes);
    if (row().ignored != 0) {
      shell->setWrapper("env --ignore-signal=" + envName(row().ignored) + " --");
    }
    ASSERT_TRUE(shell->start());
    ASSERT_TRUE(reach(*shell, Scene::TitlePage));
    title = shell->seen();
  }

  // The game's process, however it was started.
  int gamePid() const { return own() ? pid : shell->pid(); }

  void typeKeys(const std::string &bytes) {
    if (own()) {
      send(bytes);
    } else {
      shell->sendBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
  }

  // Back from a stop from the shell (fg): the whole picture again.
  void comeBackFromTheShell(int stoppedBy) {
    // The shell goes on with the rest of the line once its job has stopped,
    // and records the stop as the status: waited for whole, before fg.
    ASSERT_TRUE(shell->waitForExit()) << "the shell did not see the stop";
    EXPECT_EQ(shell->exitStatus(), 128 + stoppedBy);
    ASSERT_TRUE(resume(*shell));
    ASSERT_TRUE(
        shell->waitFor([&](const Screen &s) { return s == title; }, "the whole title page", 1000));
  }

  void ctrlZ() {
    if (own()) {
      send("\x1a");
      drainFor(300);
      return;
    }
    shell->press("C-z");
    ASSERT_NO_FATAL_FAILURE(comeBackFromTheShell(SIGTSTP));
  }

  // Stopped with `signal` and continued once the shell's settings are back
  // on the terminal: the game takes it again, screen and settings.
  void stopFromOutside(int signal) {
    if (!own()) {
      ASSERT_EQ(::kill(gamePid(), signal), 0);
      ASSERT_NO_FATAL_FAILURE(comeBackFromTheShell(signal));
      return;
    }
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
    ::tcgetattr(slave, &now);
    const auto taken = Clock::now();
    while ((now.c_lflag & ICANON) != 0 && msSince(taken) < 5000 * slowdown()) {
      drain(5);
      ::tcgetattr(slave, &now);
    }
    EXPECT_EQ(now.c_lflag & ICANON, 0u) << "the keys still wait for Enter";
  }

  bool ended() { return own() ? gone() : shell->exited(); }

  ::testing::AssertionResult endedAsTheRowSays() {
    if (own()) {
      if (msUntilEnd(5000 * slowdown()) < 0) {
        return ::testing::AssertionFailure() << "the game did not end";
      }
      drainFor(20);
      const bool right = row().diesOf == 0
                             ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                             : WIFSIGNALED(status) && WTERMSIG(status) == row().diesOf;
      return right ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "status " << status;
    }
    ::testing::AssertionResult exit = shell->waitForExit();
    if (!exit) {
      return exit;
    }
    const int expected = row().diesOf != 0 ? 128 + row().diesOf : 0;
    if (shell->exitStatus() != expected) {
      return ::testing::AssertionFailure() << "exit status " << shell->exitStatus();
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult terminalAsBefore() {
    return own() ? givenBack() : terminalGivenBack(*shell);
  }

  std::string logText() const { return own() ? readText(dir + "/quillwork.log") : shell->log(); }

  std::unique_ptr<GameTerminal> shell;  // the pane and its shell, when started from one
  Screen title;                         // the title page, as the shell's pane showed it
};

TEST_P(WaysOut, EndAsTheyShouldAndLeaveTheTerminalAsItWas) {
  const WayOut way = row();
  if (own() && way.stoppedWith != 0 && way.stoppedWith != SIGSTOP) {
    GTEST_SKIP() << "a game leading its own session is an orphaned group, which SIGTTIN and "
                    "SIGTTOU do not stop";
  }
  if (underEmulator() && way.stoppedWith != 0 && isCrash(way.diesOf)) {
    // A crash signal after a stop from outside and its continue kills the game
    // there at times without its handler: 5 of 120 runs on three loaded cores
    // under arm64 emulation, none of 360 natively; a crash after a Ctrl-Z, or
    // with no stop, 240 of 240.
    GTEST_SKIP() << "a user-mode emulator's delivery of a crash signal after a stop and continue";
  }
  ASSERT_NO_FATAL_FAILURE(startGame());
  for (const char *c = way.first; *c != '\0'; ++c) {
    ASSERT_EQ(*c, '\x1a');
    ASSERT_NO_FATAL_FAILURE(ctrlZ());
  }
  ASSERT_FALSE(ended()) << "the game ended early";
  if (way.stoppedWith != 0) {
    ASSERT_NO_FATAL_FAILURE(stopFromOutside(way.stoppedWith));
  }
  if (way.sent != 0) {
    ASSERT_EQ(::kill(gamePid(), way.sent), 0);
    for (int i = 1; i < way.times; ++i) {
      ::kill(gamePid(), way.sent);  // fails once the game is gone
    }
  }
  if (way.ignored != 0) {
    watchForNothing(300 * slowdown());  // time for the ignored signal to end the game
    ASSERT_FALSE(ended()) << "the ignored signal ended the game";
  }
  if (*way.typed != '\0') {
    typeKeys(way.typed);
  }
  EXPECT_TRUE(endedAsTheRowSays());
  EXPECT_TRUE(terminalAsBefore());
  if (!isCrash(way.diesOf)) {
    // The log whole, and every stop in it, with the terminal given back and
    // taken again.
    const std::string log = logText();
    EXPECT_TRUE(wellFormedLog(log));
    EXPECT_EQ(countOf(log, "stopped by Ctrl-Z"), countOf(way.first, "\x1a")) << log;
    EXPECT_EQ(countOf(log, "continued"), countOf(way.first, "\x1a")) << log;
    EXPECT_EQ(countOf(log, "taken back after a stop from outside"), way.stoppedWith != 0 ? 1 : 0)
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, WaysOut,
                         ::testing::Combine(::testing::ValuesIn(kWaysOut),
                                            ::testing::Values(Start::OwnSession,
                                                              Start::FromAShell)),
                         [](const ::testing::TestParamInfo<std::tuple<WayOut, Start>> &instance) {
                           return std::string(std::get<0>(instance.param).name) + "From" +
                                  startName(std::get<1>(instance.param));
                         });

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

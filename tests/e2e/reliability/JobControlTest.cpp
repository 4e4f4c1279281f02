// Ctrl-Z from an interactive shell: what was typed for the game stays the
// game's (the shell reads none of it), a q typed before the Ctrl-Z still ends
// the game, and a stopped game that is killed ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PseudoTerminal.h"
#include "TerminalBack.h"
#include "TestDir.h"

namespace e2e {
namespace reliability {
namespace {

std::vector<unsigned char> bytesOf(const std::string &text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A command typed at the shell now runs as typed: nothing the game was sent
// is on the shell's line in front of it.
::testing::AssertionResult shellLineClean(GameTerminal &game) {
  game.type("echo LINE=$((40+2))");
  game.press("Enter");
  const auto begin = Clock::now();
  while (!game.screen().contains("LINE=42") && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  const Screen screen = game.screen();
  if (!screen.contains("LINE=42") || screen.contains("not found")) {
    return ::testing::AssertionFailure() << "the shell's line had more on it\n" << screen.picture();
  }
  return ::testing::AssertionSuccess();
}

// The shell's screen shows text within a few seconds. Unlike the harness's
// waits, this one goes on after the game has exited: it waits on the shell.
::testing::AssertionResult shellShows(GameTerminal &game, const std::string &text) {
  const auto begin = Clock::now();
  while (!game.screen().contains(text) && msSince(begin) < 5000 * slowdown()) {
    pauseMs(10);
  }
  if (!game.screen().contains(text)) {
    return ::testing::AssertionFailure() << "the shell did not show " << text << "\n"
                                         << game.screen().picture();
  }
  return ::testing::AssertionSuccess();
}

struct Typed {
  const char *name;
  const char *bytes;  // sent in one write with a Ctrl-Z after them
};

void PrintTo(const Typed &row, std::ostream *out) { *out << row.name; }

const Typed kTyped[] = {
    {"AKey", "x"},
    {"ACommandLine", "\rtouch LEAKED\r"},
};

class TypedBeforeCtrlZ : public E2E, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedBeforeCtrlZ, NeverReachesTheShell) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  game.sendBytes(bytesOf(std::string(GetParam().bytes) + "\x1a"));
  ASSERT_TRUE(game.waitForExit()) << "Ctrl-Z did not give the shell back";
  EXPECT_EQ(game.exitStatus(), 128 + SIGTSTP);
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_TRUE(shellLineClean(game));
  EXPECT_NE(::access((game.dir() + "/LEAKED").c_str(), F_OK), 0) << "the shell ran the game's keys";
  ASSERT_TRUE(resume(game));
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedBeforeCtrlZ, ::testing::ValuesIn(kTyped), RowName());

// The shell has recorded the game's end. A Ctrl-Z that comes once the game
// has ended (a slow machine's shell may still be at its bookkeeping: echo,
// stty, mv) stops that bookkeeping instead, which is then continued.
::testing::AssertionResult endRecorded(GameTerminal &game) {
  const auto begin = Clock::now();
  bool continued = false;
  while (!game.exited() && msSince(begin) < 20000 * slowdown()) {
    if (!continued && processGone(game.pid()) && game.screen().contains("Stopped")) {
      game.type("fg");
      game.press("Enter");
      continued = true;
    }
    pauseMs(kPollMs);
  }
  if (!game.exited()) {
    return ::testing::AssertionFailure() << "the game's end was not recorded\n"
                                         << game.screen().picture();
  }
  return ::testing::AssertionSuccess();
}

// A q, then Ctrl-Z before the game has read it, or after it has read it but
// before the frame ends: the game ends, and does not stop.
class QThenCtrlZ : public E2E, public ::testing::WithParamInterface<int> {};

TEST_P(QThenCtrlZ, EndsTheGame) {
  const int gapMs = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  if (gapMs == 0) {
    game.sendBytes(bytesOf("q\x1a"));
  } else {
    game.type("q");
    pauseMs(gapMs);
    game.press("C-z");
  }
  ASSERT_TRUE(endRecorded(game));
  EXPECT_EQ(game.exitStatus(), 0) << "the game stopped instead of ending";
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_TRUE(shellLineClean(game));
}

INSTANTIATE_TEST_SUITE_P(Gaps, QThenCtrlZ, ::testing::Values(0, 20, 40),
                         [](const ::testing::TestParamInfo<int> &gap) {
                           return std::to_string(gap.param) + "ms";
                         });

// bash's kill of a stopped job sends the signal, then SIGCONT: the game wakes
// in the background with the signal pending, and must end of it without
// taking the terminal (which would stop it again, for good).
struct Kill {
  const char *name;
  const char *command;
  const char *report;  // what bash says of the job once it has ended
  int signal;
};

void PrintTo(const Kill &row, std::ostream *out) { *out << row.name; }

const Kill kKills[] = {
    {"Term", "kill %1", "Terminated", SIGTERM},
    {"Hup", "kill -HUP %1", "Hangup", SIGHUP},
};

class KilledWhileStopped : public E2E, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledWhileStopped, EndsWithinASecondOfTheSignal) {
  const Kill row = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  const int pid = game.pid();
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit());
  game.expectExitStatus(128 + SIGTSTP);  // what the shell recorded at Ctrl-Z
  game.type(row.command);
  game.press("Enter");
  const long long ms = msUntilGone(pid, 3000 * slowdown());
  printFigure(std::string("a stopped game's end after ") + row.command, ms);
  ASSERT_GE(ms, 0) << "the killed game is still there";
  EXPECT_LE(ms, 1000 * slowdown());
  // The settings replace the ones saved at Ctrl-Z whole, before bash's
  // report: never an empty or half-written file to read.
  game.type("stty -g > stty.new && mv stty.new stty.after; jobs");
  game.press("Enter");
  ASSERT_TRUE(shellShows(game, row.report));
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_NE(game.log().find("end of gameloop"), std::string::npos) << game.log();
  EXPECT_TRUE(wellFormedLog(game.log()));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileStopped, ::testing::ValuesIn(kKills), RowName());

// Stopped within a few seconds, as a job in the background that wants its
// terminal is.
::testing::AssertionResult stopsSoon(int pid) {
  const auto begin = Clock::now();
  while (!processStopped(pid) && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  if (!processStopped(pid)) {
    return ::testing::AssertionFailure() << "the game started in the background is not stopped";
  }
  return ::testing::AssertionSuccess();
}

// Started with `&`, the game takes nothing of the terminal while it is in
// the background: it waits stopped, and killed meanwhile it ends of the
// signal, the terminal as the shell has it.
class KilledInTheBackground : public E2E, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledInTheBackground, EndsOfTheSignalHavingTouchedNothing) {
  const Kill row = GetParam();
  ASSERT_TRUE(game.startInTheBackground());
  const int pid = game.pid();
  ASSERT_TRUE(stopsSoon(pid));
  game.type(row.command);
  game.press("Enter");
  const long long ms = msUntilGone(pid, 5000 * slowdown());
  printFigure(std::string("a game in the background ended by ") + row.command, ms);
  ASSERT_GE(ms, 0) << "the killed game is still there";
  EXPECT_LE(ms, 2000 * slowdown());
  game.type("stty -g > stty.after; jobs");
  game.press("Enter");
  ASSERT_TRUE(shellShows(game, row.report));
  // Written whole before it has its name: never read half done.
  game.type("jobs > jobs.tmp; mv jobs.tmp jobs.left");
  game.press("Enter");
  const auto begin = Clock::now();
  while (!exists(game.dir() + "/jobs.left") && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  EXPECT_EQ(readText(game.dir() + "/jobs.left"), "") << "the shell still has the job";
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_EQ(game.log().find("Game Manager has started!"), std::string::npos)
      << "the game started while in the background:\n"
      << game.log();
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledInTheBackground, ::testing::ValuesIn(kKills), RowName());

TEST_F(E2E, StartedInTheBackgroundPlaysOnceBroughtToTheFront) {
  ASSERT_TRUE(game.startInTheBackground());
  ASSERT_TRUE(stopsSoon(game.pid()));
  EXPECT_FALSE(game.alternateScreen()) << "the game took the terminal from the background";
  ASSERT_TRUE(resume(game));
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  EXPECT_TRUE(game.quitCleanly());
}

// A Ctrl-Z at any moment of the start-up, from a shell with job control of
// its own making (a process leading the terminal's session, the game in a
// process group of its own in the foreground): once the game's log exists,
// the stop is the game's own, between frames and written in its log, never
// the default stop in the middle of the start-up.
enum ShellVerdict { kStopLogged = 0, kStopUnlogged = 1, kStopBeforeTheLog = 2, kNoStop = 3 };

[[noreturn]] void beAShell(int slave, const std::string &dir, int delayUs) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal on from the background
  const pid_t game = ::fork();
  if (game == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(slave, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    if (::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    const int errors = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, STDERR_FILENO);
    GameLaunch launch;
    launch.term = "xterm-256color";
    launch.exec();
  }
  ::setpgid(game, game);
  ::tcsetpgrp(slave, game);
  ::usleep(static_cast<useconds_t>(delayUs));
  ::kill(game, SIGTSTP);
  const std::string log = dir + "/quillwork.log";
  bool stopped = false;
  bool logExisted = false;
  int status = 0;
  for (int ms = 0; ms < 3000 && !stopped; ++ms) {
    if (::waitpid(game, &status, WUNTRACED | WNOHANG) == game && WIFSTOPPED(status)) {
      stopped = true;
      logExisted = ::access(log.c_str(), F_OK) == 0;
    } else {
      ::usleep(kFinePollMs * 1000);
    }
  }
  ::tcsetpgrp(slave, game);  // fg
  ::kill(game, SIGCONT);
  ::usleep(2 * kFrameMs * 1000);  // two frames' play before the end
  ::kill(game, SIGTERM);
  ::waitpid(game, &status, 0);
  const bool logged = readText(log).find("stopped by Ctrl-Z") != std::string::npos;
  if (!stopped) {
    ::_exit(kNoStop);
  }
  if (!logExisted) {
    ::_exit(kStopBeforeTheLog);
  }
  ::_exit(logged ? kStopLogged : kStopUnlogged);
}

TEST(JobControl, CtrlZDuringTheStartUpIsTheGamesOwnStop) {
  const std::string dir = makeTestDir();
  ASSERT_NE(dir, "") << "cannot make a directory under " << tempdir::base();
  // The start-up is over within a few milliseconds of the fork; the time
  // between the log's start and the handlers', a fraction of one. A slower
  // machine stretches both alike.
  const int spanUs = 8000 * slowdown();
  const char *step = std::getenv("WILDJOG_SWEEP_STEP_US");
  const int stepUs = step != nullptr && std::atoi(step) > 0 ? std::atoi(step) : 50 * slowdown();
  int verdicts[4] = {};
  for (int us = 0; us <= spanUs; us += stepUs) {
    SCOPED_TRACE("Ctrl-Z " + std::to_string(us) + " us after the fork");
    std::remove((dir + "/quillwork.log").c_str());
    winsize size = {};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const pid_t shell = ::fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
      ::close(master);
      beAShell(slave, dir, us);
    }
    ::close(slave);
    int status = 0;
    const auto begin = Clock::now();
    while (::waitpid(shell, &status, WNOHANG) != shell) {
      pollfd out = {master, POLLIN, 0};
      if (::poll(&out, 1, 5) > 0) {
        char buffer[65536];
        if (::read(master, buffer, sizeof buffer) <= 0) {
          pauseMs(kFinePollMs);
        }
      }
      if (msSince(begin) > 10000 * slowdown()) {
        ::kill(shell, SIGKILL);
      }
    }
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    ASSERT_NE(WEXITSTATUS(status), kStopUnlogged) << "stopped in the middle of the start-up";
    ++verdicts[WEXITSTATUS(status) & 3];
  }
  std::printf("[ figure  ] Ctrl-Z before the log %d, after it and logged %d, no stop %d\n",
              verdicts[kStopBeforeTheLog], verdicts[kStopLogged], verdicts[kNoStop]);
  tempdir::remove(dir);
}

}  // namespace
}  // namespace reliability
}  // namespace e2e

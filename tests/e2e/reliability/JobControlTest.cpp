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
#include <functional>
#include <string>
#include <tuple>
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

// bash's kill of a stopped job sends the signal, then SIGCONT. A job stopped
// by Ctrl-Z wakes in the background with the signal pending, and must end of
// it without taking the terminal (which would stop it again, for good); one
// started with `&`, which waits stopped for the front, must end of it having
// taken nothing at all.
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

enum class StoppedBy { CtrlZ, StartingInTheBackground };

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

class KilledWhileStopped : public E2E,
                           public ::testing::WithParamInterface<std::tuple<Kill, StoppedBy>> {};

TEST_P(KilledWhileStopped, EndsWithinASecondOfTheSignal) {
  const Kill row = std::get<0>(GetParam());
  const bool byCtrlZ = std::get<1>(GetParam()) == StoppedBy::CtrlZ;
  if (byCtrlZ) {
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(reach(game, Scene::TitlePage));
    game.press("C-z");
    ASSERT_TRUE(game.waitForExit());
    game.expectExitStatus(128 + SIGTSTP);  // what the shell recorded at Ctrl-Z
  } else {
    ASSERT_TRUE(game.startInTheBackground());
    ASSERT_TRUE(stopsSoon(game.pid()));
  }
  const int pid = game.pid();
  game.type(row.command);
  game.press("Enter");
  const long long ms = msUntilGone(pid, 3000 * slowdown());
  printFigure(std::string("a stopped game's end after ") + row.command, ms);
  ASSERT_GE(ms, 0) << "the killed game is still there";
  EXPECT_LE(ms, 1000 * slowdown());
  // The settings replace the ones saved before whole, before bash's report:
  // never an empty or half-written file to read.
  game.type("stty -g > stty.new && mv stty.new stty.after; jobs");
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
  if (byCtrlZ) {
    EXPECT_NE(game.log().find("end of gameloop"), std::string::npos) << game.log();
    EXPECT_TRUE(wellFormedLog(game.log()));
  } else {
    // Its start went as far as its log, which it owns (emptied, its first
    // line still waiting to be written when the signal came), and no further.
    EXPECT_TRUE(exists(game.dir() + "/quillwork.log")) << "the log was never started";
    EXPECT_EQ(game.log().find("Game Manager has started!"), std::string::npos)
        << "the game started while in the background:\n"
        << game.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileStopped,
                         ::testing::Combine(::testing::ValuesIn(kKills),
                                            ::testing::Values(StoppedBy::CtrlZ,
                                                              StoppedBy::StartingInTheBackground)),
                         [](const ::testing::TestParamInfo<std::tuple<Kill, StoppedBy>> &instance) {
                           return std::string(std::get<0>(instance.param).name) +
                                  (std::get<1>(instance.param) == StoppedBy::CtrlZ
                                       ? "AfterCtrlZ"
                                       : "StartedInTheBackground");
                         });

// Milliseconds until the stopped process has gone on and stopped again; -1
// if that is not seen within limitMs.
long long msUntilStoppedAgain(int pid, long long limitMs) {
  const auto begin = Clock::now();
  while (processStopped(pid)) {
    if (msSince(begin) > limitMs) {
      return -1;
    }
    pauseMs(kFinePollMs);
  }
  while (!processStopped(pid)) {
    if (msSince(begin) > limitMs || processGone(pid)) {
      return -1;
    }
    pauseMs(kFinePollMs);
  }
  return msSince(begin);
}

// The pane cleared of the shell's earlier notices, before a bg whose stop is
// to be seen.
::testing::AssertionResult clearThePane(GameTerminal &game) {
  game.type("clear");
  game.press("Enter");
  const auto begin = Clock::now();
  while (game.screen().contains("Stopped") && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  if (game.screen().contains("Stopped")) {
    return ::testing::AssertionFailure() << "the pane was not cleared\n" << game.screen().picture();
  }
  return ::testing::AssertionSuccess();
}

// The shell has seen the job stop, so that a fg finds it stopped: a fg of a
// job the shell still thinks running sends it no continue. Its notice comes
// before a prompt: Enter until it is on the cleared pane.
::testing::AssertionResult shellSawItStop(GameTerminal &game) {
  const auto begin = Clock::now();
  while (msSince(begin) < 5000 * slowdown()) {
    if (game.screen().contains("Stopped")) {
      return ::testing::AssertionSuccess();
    }
    game.press("Enter");
    pauseMs(100);
  }
  return ::testing::AssertionFailure() << "the shell never said the job stopped\n"
                                       << game.screen().picture();
}

// bg: the shell says it put the job in the background, and the game, which
// may not take its terminal from there, is stopped again.
::testing::AssertionResult bgLeavesItStopped(GameTerminal &game) {
  ::testing::AssertionResult cleared = clearThePane(game);
  if (!cleared) {
    return cleared;
  }
  game.type("bg");
  game.press("Enter");
  ::testing::AssertionResult shown = shellShows(game, "sh game.sh &");
  if (!shown) {
    return shown;
  }
  ::testing::AssertionResult seen = shellSawItStop(game);
  if (!seen) {
    return seen;
  }
  if (!processStopped(game.pid())) {
    return ::testing::AssertionFailure() << "bg left the game running in the background";
  }
  return ::testing::AssertionSuccess();
}

// fg: the whole title page, as it was before the stop.
::testing::AssertionResult fgShowsTheWholeTitleAgain(GameTerminal &game, const Screen &title) {
  ::testing::AssertionResult back = resume(game);
  if (!back) {
    return back;
  }
  return game.waitFor([&](const Screen &s) { return s == title; }, "the title page again");
}

// Continued in the background after Ctrl-Z (bg), the game stops again at
// once, as a background job does; continued there once more, it looks for the
// front again within a few frames before it stops; brought to the front
// (fg), it is whole again.
TEST_F(E2E, CtrlZThenBgStopsAgainAndFgBringsItBack) {
  constexpr long kAWaitOfASecond = 1000;  // the fault: a second between its looks at the front
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  const Screen title = game.seen();
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit());
  EXPECT_EQ(game.exitStatus(), 128 + SIGTSTP);
  ASSERT_TRUE(bgLeavesItStopped(game));
  ASSERT_TRUE(clearThePane(game));
  game.type("bg");
  game.press("Enter");
  const long long ms = msUntilStoppedAgain(game.pid(), 5000 * slowdown());
  printFigure("stopped again after a second bg", ms);
  ASSERT_GE(ms, 0) << "the second bg did not leave the game stopped again";
  EXPECT_LE(ms, boundBelowFault(500, kAWaitOfASecond));
  ASSERT_TRUE(shellSawItStop(game));
  ASSERT_TRUE(fgShowsTheWholeTitleAgain(game, title));
  EXPECT_TRUE(game.quitCleanly());
}

// Stopped from outside and continued in the background (bg), the game stops
// again; fg takes it back once, whatever continues it saw meanwhile, and its
// own Ctrl-Z works as before.
TEST_F(E2E, StoppedFromOutsideThenBgThenFgIsTakenBackOnceAndCtrlZStillStops) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  const Screen title = game.seen();
  ASSERT_EQ(::kill(game.pid(), SIGSTOP), 0);
  ASSERT_TRUE(game.waitForExit()) << "the shell did not see the stop";
  EXPECT_EQ(game.exitStatus(), 128 + SIGSTOP);
  ASSERT_TRUE(bgLeavesItStopped(game));
  ASSERT_TRUE(fgShowsTheWholeTitleAgain(game, title));
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit()) << "Ctrl-Z no longer stops the game";
  EXPECT_EQ(game.exitStatus(), 128 + SIGTSTP);
  ASSERT_TRUE(fgShowsTheWholeTitleAgain(game, title));
  ASSERT_TRUE(game.quitCleanly());
  const std::string log = game.log();
  EXPECT_EQ(countOf(log, "taken back after a stop from outside"), 1) << log;
  EXPECT_EQ(countOf(log, "stopped by Ctrl-Z"), 1) << log;
}

TEST_F(E2E, StartedInTheBackgroundPlaysOnceBroughtToTheFront) {
  ASSERT_TRUE(game.startInTheBackground());
  ASSERT_TRUE(stopsSoon(game.pid()));
  EXPECT_FALSE(game.alternateScreen()) << "the game took the terminal from the background";
  ASSERT_TRUE(resume(game));
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  EXPECT_TRUE(game.quitCleanly());
}

// Shells of the tests' own making, with job control: each leads the
// terminal's session and starts the game as a job, a process group of its
// own, and tells how the game behaved by its exit status.

// The calling process becomes the session's leader with the terminal as its
// own, as a login shell is.
void becomeTheTerminalsShell(int slave) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal on from the background
}

// The game as a job of its own group, in the terminal's foreground or not;
// its standard error in the directory's "stderr". In the child made for it.
[[noreturn]] void beTheJob(int slave, const std::string &dir, bool inTheForeground);

// The game started by the shell as its job in the terminal's foreground;
// its pid.
pid_t startTheJobInTheFront(int slave, const std::string &dir) {
  const pid_t game = ::fork();
  if (game == 0) {
    beTheJob(slave, dir, true);
  }
  ::setpgid(game, game);  // either of the two may set it first
  ::tcsetpgrp(slave, game);
  return game;
}

void beTheJob(int slave, const std::string &dir, bool inTheForeground) {
  ::setpgid(0, 0);
  if (inTheForeground) {
    ::tcsetpgrp(slave, ::getpid());
  }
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
  launch.environment = {{"ASAN_OPTIONS", kPlainCrashes}};  // some rows crash it
  launch.exec();
}

// Waits, up to `ms`, for the game to take the terminal: its settings, keys
// as typed, on it. (Its log says more only once it ends.)
bool tookTheTerminalWithin(int slave, int ms) {
  for (int waited = 0; waited < ms; waited += kPollMs) {
    termios modes = {};
    if (::tcgetattr(slave, &modes) == 0 && (modes.c_lflag & ICANON) == 0) {
      return true;
    }
    ::usleep(kPollMs * 1000);
  }
  return false;
}

// What a test's shell did and was sent: its exit status, and what the
// terminal was sent from the moment the shell said "mark" on its pipe to the
// test (answered once what was sent before has been read).
struct ShellRun {
  int status = -1;
  std::string sent;  // everything the terminal was sent
  size_t mark = std::string::npos;
};

// Runs `shell` in a child of its own on a new pseudo-terminal, reading all it
// and its game send to it, and answering its one "mark" on `tell` on `answer`.
ShellRun runShell(const std::function<void(int slave, int tell, int answer)> &shell) {
  ShellRun run;
  winsize size = {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int master = -1;
  int slave = -1;
  int toTest[2];
  int toShell[2];
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0 || ::pipe(toTest) != 0 ||
      ::pipe(toShell) != 0) {
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    ::close(toTest[0]);
    ::close(toShell[1]);
    shell(slave, toTest[1], toShell[0]);
    ::_exit(126);
  }
  ::close(slave);
  ::close(toTest[1]);
  ::close(toShell[0]);
  ::fcntl(toTest[0], F_SETFL, O_NONBLOCK);
  auto drain = [&](int ms) {
    pollfd out = {master, POLLIN, 0};
    if (::poll(&out, 1, ms) > 0) {
      char buffer[65536];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        run.sent.append(buffer, static_cast<size_t>(n));
      } else {
        pauseMs(kFinePollMs);
      }
    }
  };
  const auto begin = Clock::now();
  while (::waitpid(child, &run.status, WNOHANG) != child) {
    drain(5);
    char said = 0;
    if (run.mark == std::string::npos && ::read(toTest[0], &said, 1) == 1) {
      for (size_t had = std::string::npos; had != run.sent.size();) {
        had = run.sent.size();
        drain(100);
      }
      run.mark = run.sent.size();
      (void)!::write(toShell[1], "g", 1);
    }
    if (msSince(begin) > 20000 * slowdown()) {
      ::kill(child, SIGKILL);
    }
  }
  ::close(master);
  ::close(toTest[0]);
  ::close(toShell[1]);
  return run;
}

// A Ctrl-Z at any moment of the start-up, from a shell with job control of
// its own making (a process leading the terminal's session, the game in a
// process group of its own in the foreground): once the game's log exists,
// the stop is the game's own, between frames and written in its log, never
// the default stop in the middle of the start-up.
enum ShellVerdict { kStopLogged = 0, kStopUnlogged = 1, kStopBeforeTheLog = 2, kNoStop = 3 };

[[noreturn]] void ctrlZDuringTheStartUp(int slave, const std::string &dir, int delayUs) {
  becomeTheTerminalsShell(slave);
  const pid_t game = startTheJobInTheFront(slave, dir);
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
    const ShellRun run =
        runShell([&](int slave, int, int) { ctrlZDuringTheStartUp(slave, dir, us); });
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    ASSERT_NE(WEXITSTATUS(run.status), kStopUnlogged) << "stopped in the middle of the start-up";
    ++verdicts[WEXITSTATUS(run.status) & 3];
  }
  std::printf("[ figure  ] Ctrl-Z before the log %d, after it and logged %d, no stop %d\n",
              verdicts[kStopBeforeTheLog], verdicts[kStopLogged], verdicts[kNoStop]);
  tempdir::remove(dir);
}

// Stopped from outside and continued in the background (`kill -STOP`, then
// bg): the game holds the terminal it was not given back, and may not touch
// it from there. It stops again, as a background job that wants its terminal
// does, and an end while it waits (a signal that ends it, or a crash) writes
// nothing to the terminal.
enum BackgroundVerdict {
  kWaitedAndEnded = 0,
  kNeverStarted,
  kNotStopped,
  kNotStoppedAgain,
  kNotDeadOfIt
};

[[noreturn]] void stopThenContinueInTheBackground(int slave, const std::string &dir, int ending,
                                                  int tell, int answer) {
  becomeTheTerminalsShell(slave);
  const pid_t game = startTheJobInTheFront(slave, dir);
  if (!tookTheTerminalWithin(slave, 10000 * slowdown())) {
    ::_exit(kNeverStarted);
  }
  ::usleep(300 * 1000);  // its title page drawn
  int status = 0;
  ::kill(game, SIGSTOP);
  if (::waitpid(game, &status, WUNTRACED) != game || !WIFSTOPPED(status)) {
    ::_exit(kNotStopped);
  }
  ::tcsetpgrp(slave, ::getpid());  // the shell takes its terminal back
  char go = 0;
  if (::write(tell, "m", 1) != 1 || ::read(answer, &go, 1) != 1) {
    ::_exit(126);
  }
  // bg, and bg once more: each time it stops again.
  for (int times = 0; times < 2; ++times) {
    ::kill(game, SIGCONT);
    if (::waitpid(game, &status, WUNTRACED) != game || !WIFSTOPPED(status)) {
      ::_exit(kNotStoppedAgain);
    }
  }
  ::kill(game, ending);
  ::kill(game, SIGCONT);
  if (::waitpid(game, &status, 0) != game || !WIFSIGNALED(status) || WTERMSIG(status) != ending) {
    ::_exit(kNotDeadOfIt);
  }
  ::_exit(kWaitedAndEnded);
}

struct Ending {
  const char *name;
  int signal;
};

void PrintTo(const Ending &row, std::ostream *out) { *out << row.name; }

const Ending kEndings[] = {{"Term", SIGTERM}, {"Segv", SIGSEGV}};

class ContinuedInTheBackground : public ::testing::TestWithParam<Ending> {};

TEST_P(ContinuedInTheBackground, WaitsStoppedAndEndsHavingWrittenNothing) {
  const std::string dir = makeTestDir();
  ASSERT_NE(dir, "") << "cannot make a directory under " << tempdir::base();
  const int ending = GetParam().signal;
  const ShellRun run = runShell([&](int slave, int tell, int answer) {
    stopThenContinueInTheBackground(slave, dir, ending, tell, answer);
  });
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), kWaitedAndEnded)
      << "1: never started, 2: not stopped, 3: not stopped again in the background, 4: not "
         "dead of the signal";
  ASSERT_NE(run.mark, std::string::npos) << "the shell never got as far as the stop";
  EXPECT_EQ(run.sent.substr(run.mark), "") << "written to the terminal from the background";
  EXPECT_EQ(readText(dir + "/quillwork.log").find("taken back after a stop from outside"),
            std::string::npos)
      << "taken back from the background";
  if (!HasFailure()) {
    tempdir::remove(dir);
  } else {
    tempdir::keep(dir, "the test's directory");
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, ContinuedInTheBackground, ::testing::ValuesIn(kEndings), RowName());

// Started in the background of a terminal whose session lives on, by a
// process that then goes (a launcher that forks twice): its group is
// orphaned, so no stop signal can stop it, and it waits for the front by
// looking every so often, never spinning; brought to the front, it starts.
enum OrphanVerdict {
  kWaitedQuietlyAndStarted = 0,
  kSpun,
  kNeverStartedInTheFront,
  kNoPid,
  kStartedLate
};

// How often the waiting game looks again, at most: the front is seen within
// that, not a second later.
constexpr long kLooksEveryMs = 50;

[[noreturn]] void startAnOrphanInTheBackground(int slave, const std::string &dir) {
  becomeTheTerminalsShell(slave);
  int told[2];
  if (::pipe(told) != 0) {
    ::_exit(126);
  }
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    const pid_t self = ::getpid();
    const pid_t game = ::fork();
    if (game == 0) {
      // Orphaned first: a group stopped as it is orphaned is hung up.
      while (::getppid() == self) {
        ::usleep(1000);
      }
      beTheJob(slave, dir, false);
    }
    (void)!::write(told[1], &game, sizeof game);
    ::_exit(0);
  }
  pid_t game = -1;
  ::waitpid(launcher, nullptr, 0);
  if (::read(told[0], &game, sizeof game) != sizeof game || game <= 0) {
    ::_exit(kNoPid);
  }
  const double before = cpuSeconds(game);
  ::sleep(1);
  const double spent = cpuSeconds(game) - before;
  ::tcsetpgrp(slave, ::getpgid(game));  // fg
  const bool started = tookTheTerminalWithin(slave, 10000 * slowdown());
  ::kill(game, SIGTERM);
  if (spent > 0.3) {
    ::_exit(kSpun);
  }
  ::_exit(started ? kWaitedQuietlyAndStarted : kNeverStartedInTheFront);
}

TEST(JobControl, AnOrphanStartedInTheBackgroundWaitsWithoutSpinning) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the game's processor time is read from /proc";
  }
  const std::string dir = makeTestDir();
  ASSERT_NE(dir, "") << "cannot make a directory under " << tempdir::base();
  const ShellRun run =
      runShell([&](int slave, int, int) { startAnOrphanInTheBackground(slave, dir); });
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), kWaitedQuietlyAndStarted)
      << "1: it spun while it waited, 2: it did not start in the front, 3: no game";
  if (!HasFailure()) {
    tempdir::remove(dir);
  } else {
    tempdir::keep(dir, "the test's directory");
  }
}

}  // namespace
}  // namespace reliability
}  // namespace e2e

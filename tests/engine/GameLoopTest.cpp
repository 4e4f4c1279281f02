#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ncurses.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Clock.h"
#include "Event.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "GTestCompat.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "HeldTime.h"
#include "InputManager.h"
#include "LogManager.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Signals.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using Journal = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

long msSince(SteadyClock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

constexpr std::int64_t kNsPerMs = 1000000;

std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::istringstream text(testterm::logText());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line.substr(line.find("|  Message:  ") + 13));
  }
  return lines;
}

// Writes down what one frame did to it: the events it got (with the key, the
// step count and the frame they came in), whether its cell was blank when the
// step arrived, its draws (with its position then), and which of the two
// buffers each went to. Ends the game at the step of frame `lastFrame`, or
// on the key `quitKey`.
class FrameProbe : public Object {
 public:
  FrameProbe(Journal *record, int endFrame, int endKey = -1)
      : journal(record), lastFrame(endFrame), quitKey(endKey) {
    setPosition(Position(40, 12));
    firstBuffer = GraphicsManager::getInstance()->getCurrentBuffer();
  }

  int eventHandler(Event *event) override {
    const int frame = GameManager::getInstance()->getStepCount() - startCount;
    std::string line = "f" + std::to_string(frame) + " " + event->getType() + buffer();
    if (event->getType() == "__keyboard__") {
      const int key = static_cast<EventKeyboard *>(event)->getKey();
      line += " " + std::to_string(key);
      if (key == quitKey) {
        GameManager::getInstance()->setGameOver(true);
      }
    } else if (event->getType() == "__step__") {
      line += " count " + std::to_string(static_cast<EventStep *>(event)->getStepCount());
      line += testterm::charAt(40, 12) == ' ' ? " blank" : " drawn";
      if (onStep) {
        onStep(frame);
      }
      if (frame == lastFrame) {
        GameManager::getInstance()->setGameOver(true);
      }
    }
    journal->push_back(line);
    return 1;
  }

  void draw() override {
    const int frame = GameManager::getInstance()->getStepCount() - startCount;
    journal->push_back("f" + std::to_string(frame) + " draw" + buffer() + " at " +
                       std::to_string(getPosition().getX()));
    GraphicsManager::getInstance()->drawCh(getPosition(), 'P', 7);
  }

  int startCount = GameManager::getInstance()->getStepCount();
  std::function<void(int)> onStep;

 private:
  std::string buffer() const {
    return GraphicsManager::getInstance()->getCurrentBuffer() == firstBuffer ? " A" : " B";
  }

  Journal *journal;
  int lastFrame;
  int quitKey;
  WINDOW *firstBuffer;
};

// Deleted in the update of the frame it was made in; says so.
class Doomed : public Object {
 public:
  explicit Doomed(Journal *record) : journal(record) {
    WorldManager::getInstance()->mark_for_delete(this);
  }
  ~Doomed() override { journal->push_back("doomed deleted"); }
  int eventHandler(Event *event) override {
    journal->push_back("doomed " + event->getType());
    return 1;
  }
  void draw() override { journal->push_back("doomed draw"); }

 private:
  Journal *journal;
};

// The loop runs on a held clock: a frame's work takes no time unless a step
// handler moves the clock on, and each sleep goes into the journal (with the
// frame it follows) and moves the clock on by as much.
class GameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testterm::clearWorld();
    game->setGameOver(false);
    InputManager::getInstance()->discardInput();  // keys left over from other tests
    werase(GraphicsManager::getInstance()->getCurrentBuffer());
    time.onSleep = [this](std::int64_t ns) {
      const int frame = game->getStepCount() - startCount;
      journal.push_back("f" + std::to_string(frame) + " sleep " + std::to_string(ns / kNsPerMs) +
                        (ns % kNsPerMs == 0 ? " ms" : " ms and " + std::to_string(ns % kNsPerMs)));
    };
    game->setTimeSource(&time);
  }
  void TearDown() override {
    game->setTimeSource(nullptr);
    game->setGameOver(false);
    testterm::clearWorld();
  }

  GameManager *game = GameManager::getInstance();
  const int startCount = game->getStepCount();
  HeldTime time;
  Journal journal;
};

TEST(SleepTimeTest, SleepsAwayTheRestOfTheFrame) {
  struct Case {
    std::int64_t elapsedMs;
    std::int64_t sleepNs;
  };
  const Case cases[] = {
      {0, 33000000}, {1, 32000000}, {32, 1000000}, {33, 0},
      {34, 0},       {40, 0},       {1000, 0},     {-1, 34000000},  // a clock that went backwards
      {4294968, 0},  // more than 32 bits of nanoseconds late
  };
  for (const Case &row : cases) {
    SCOPED_TRACE("work of " + std::to_string(row.elapsedMs) + " ms");
    EXPECT_EQ(GameManager::sleepTime(33, row.elapsedMs), row.sleepNs);
  }
  EXPECT_EQ(GameManager::sleepTime(999, 0), 999000000);
  EXPECT_EQ(GameManager::sleepTime(100, 99), 1000000);
}

TEST_F(GameLoopTest, NoFrameRunsWhenTheGameIsAlreadyOver) {
  new FrameProbe(&journal, 1);
  const int steps = game->getStepCount();
  game->setGameOver(true);
  game->run(33);
  EXPECT_EQ(game->getStepCount(), steps);
  EXPECT_EQ(game->getFrameTime(), 33);
  EXPECT_TRUE(journal.empty()) << "no frame, no sleep";

  const std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "clock initialized, starting time is: 1000");
  EXPECT_EQ(lines.back(), "end of gameloop");
}

TEST_F(GameLoopTest, RunsFramesUntilAHandlerEndsTheGame) {
  auto *probe = new FrameProbe(&journal, 3);
  const int steps = game->getStepCount();
  const std::size_t linesBefore = logLines().size();
  game->run(33);

  EXPECT_EQ(game->getStepCount(), steps + 3);
  EXPECT_TRUE(game->getGameOver());
  // Frame 3 draws where frame 1 did: the swaps erased it in between. Each
  // frame sleeps to 33 ms, the last one too, before the loop sees the flag.
  EXPECT_EQ(journal, (Journal{
                         "f1 __step__ A count 0 blank",
                         "f1 draw A at 40",
                         "f1 sleep 33 ms",
                         "f2 __step__ B count 0 blank",
                         "f2 draw B at 40",
                         "f2 sleep 33 ms",
                         "f3 __step__ A count 0 blank",
                         "f3 draw A at 40",
                         "f3 sleep 33 ms",
                     }));

  // The loop leaves the world as it is: nothing marked, nothing deleted.
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  EXPECT_EQ(all.getCount(), 1);
  ObjectListIterator it(&all);
  EXPECT_EQ(it.currentObject(), probe);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), linesBefore + 2);
  EXPECT_EQ(lines[linesBefore], "clock initialized, starting time is: 1000");
  EXPECT_EQ(lines.back(), "end of gameloop");
}

TEST_F(GameLoopTest, FrameIsInputStepUpdateDrawSwap) {
  auto *probe = new FrameProbe(&journal, 2);
  probe->setXVelocity(1.0f);
  probe->onStep = [this](int frame) {
    if (frame == 1) {
      new Doomed(&journal);  // made and marked by a step handler
    }
  };
  testterm::type("x");
  game->run(33);
  // The first frame's key comes before its step; the object made during the
  // step broadcast misses it and is deleted by the update, before drawing;
  // the update moved the probe before its draw; the swap between two frames
  // switches buffers.
  EXPECT_EQ(journal, (Journal{
                         "f1 __keyboard__ A 120",
                         "f1 __step__ A count 0 blank",
                         "doomed deleted",
                         "f1 draw A at 41",
                         "f1 sleep 33 ms",
                         "f2 __step__ B count 0 blank",
                         "f2 draw B at 42",
                         "f2 sleep 33 ms",
                     }));
  // After the last frame's swap, drawing goes to the erased first buffer.
  EXPECT_EQ(testterm::charAt(42, 12), ' ');
}

TEST_F(GameLoopTest, QuitKeyEndsTheLoopAfterThatFrameAndItsSleep) {
  new FrameProbe(&journal, 100, 'q');
  const int steps = game->getStepCount();
  testterm::type("qx");
  game->run(33);
  EXPECT_EQ(game->getStepCount(), steps + 1);
  EXPECT_EQ(journal, (Journal{
                         "f1 __keyboard__ A 113",
                         "f1 __step__ A count 0 blank",
                         "f1 draw A at 40",
                         "f1 sleep 33 ms",
                     }));
}

// Each frame's work, in ms, and the sleeps that follow: the rest of the frame
// measured from that frame's own start, none after a frame of 33 ms or more,
// and a late frame never caught up by a shorter sleep after it.
TEST_F(GameLoopTest, SleepsAwayTheRestOfEachFrameAndNeverCatchesUp) {
  const std::vector<std::int64_t> workMs = {40, 0, 33, 32, 1, 45, 34, 0};
  auto *probe = new FrameProbe(&journal, static_cast<int>(workMs.size()));
  probe->onStep = [this, &workMs](int frame) {
    time.advanceMs(workMs[static_cast<std::size_t>(frame - 1)]);
  };
  game->run(33);
  Journal sleeps;
  for (const std::string &line : journal) {
    if (line.find(" sleep ") != std::string::npos) {
      sleeps.push_back(line);
    }
  }
  EXPECT_EQ(sleeps,
            (Journal{"f2 sleep 33 ms", "f4 sleep 1 ms", "f5 sleep 32 ms", "f8 sleep 33 ms"}));
}

TEST_F(GameLoopTest, FrameTimeIsTheLoopsOwn) {
  new FrameProbe(&journal, 1);
  game->run(100);
  EXPECT_EQ(game->getFrameTime(), 100);
  EXPECT_EQ(journal.back(), "f1 sleep 100 ms");
}

// A clock set back during a frame: the warning, and a sleep of the frame
// time and one millisecond; the next frame is measured from its own start.
TEST_F(GameLoopTest, ClockGoingBackwardsGivesTheWarningAndAFrameAndAMillisecondOfSleep) {
  auto *probe = new FrameProbe(&journal, 2);
  probe->onStep = [this](int frame) {
    if (frame == 1) {
      time.advanceMs(-5);
    }
  };
  const std::size_t linesBefore = logLines().size();
  game->run(33);
  EXPECT_EQ(journal, (Journal{
                         "f1 __step__ A count 0 blank",
                         "f1 draw A at 40",
                         "f1 sleep 34 ms",
                         "f2 __step__ B count 0 blank",
                         "f2 draw B at 40",
                         "f2 sleep 33 ms",
                     }));
  const std::vector<std::string> lines = logLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                     lines.end()),
            (std::vector<std::string>{
                "clock initialized, starting time is: 1000",
                "Warning! Clock::split calculated a negative elapsed time!",
                "end of gameloop",
            }));
}

// The system's clock and sleep, put back after the held ones: only what no
// load can break, that the frames took at least their time.
TEST_F(GameLoopTest, OnTheSystemsClockFramesTakeAtLeastTheirTime) {
  game->setTimeSource(nullptr);
  new FrameProbe(&journal, 3);
  const auto start = SteadyClock::now();
  game->run(33);
  EXPECT_GE(msSince(start), 3 * 33 - 3);
  EXPECT_EQ(journal.size(), 6u) << "three frames, and no held sleep";
}

// These need a fresh process: the game manager installs its signal handlers
// once, when it is made.

TEST(GameManagerDeathTest, EverySignalThatEndsAProcessEndsTheGameInsteadUnlessIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGUSR1, SIG_IGN);  // as nohup or a launcher leaves a signal
        GameManager *game = GameManager::getInstance();
        std::raise(SIGUSR1);
        const bool ignored = game->getCaughtSignal() == 0;
        // Each would end the process at its default; here each is only noted.
        for (const int signalNumber : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR2, SIGALRM,
                                       SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU}) {
          std::raise(signalNumber);
        }
        const bool first = game->getCaughtSignal() == SIGXFSZ;
        // The loop ends after the frame in which it sees the signal.
        const int steps = game->getStepCount();
        game->run(33);
        const bool oneFrame = game->getStepCount() == steps + 1;
        std::fprintf(stderr, "ignored %d, first kept %d, one frame %d\n", ignored, first, oneFrame);
        std::exit(ignored && first && oneFrame ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A stop asked for by a caller of the engine is carried out between frames,
// after the frame it was asked in, when that frame did not end the game. In
// a session of its own the process is in an orphaned group, whose stop the
// kernel drops: the test goes on.
TEST(GameManagerDeathTest, AStopAskedForThroughTheEngineIsMadeByTheLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setsid();
        GameManager *game = GameManager::getInstance();
        HeldTime time;
        game->setTimeSource(&time);
        Journal journal;
        new FrameProbe(&journal, 2);  // a game already ending would not stop
        Signals::setStopRequested(true);
        const bool asked = Signals::getStopRequested();
        game->run(33);
        const std::vector<std::string> lines = logLines();
        const bool stopped = lines.size() >= 3 && lines[lines.size() - 3] == "stopped by Ctrl-Z" &&
                             lines[lines.size() - 2] == "continued";
        const bool done = !Signals::getStopRequested();
        std::fprintf(stderr, "asked %d, stopped %d, done %d\n", asked, stopped, done);
        std::exit(asked && stopped && done ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// What Linux shows of another process in /proc/PID: where an emulator runs
// the tests, it shows the emulator's own calls and signals instead.
class ProcessView {
 public:
  explicit ProcessView(pid_t watched) : pid(watched) {}

  // Asleep (state S, not merely preempted) in the system call `number`.
  bool asleepIn(long number) const {
    const std::string stat = line("stat");
    const std::size_t state = stat.rfind(')') + 2;  // after the name, which may hold spaces
    return state < stat.size() && stat[state] == 'S' &&
           line("syscall").rfind(std::to_string(number) + " ", 0) == 0 && stat == line("stat");
  }

  // signalNumber held off, and sent: it waits.
  bool holdsOff(int signalNumber) const {
    return inSet("SigBlk:", signalNumber) &&
           (inSet("ShdPnd:", signalNumber) || inSet("SigPnd:", signalNumber));
  }

  // Ended, not yet waited for.
  bool ended() const {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }

 private:
  std::string line(const char *file) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string text;
    std::getline(in, text);
    return text;
  }

  bool inSet(const std::string &set, int signalNumber) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string text; std::getline(in, text);) {
      if (text.rfind(set, 0) == 0) {
        return (std::stoull(text.substr(set.size()), nullptr, 16) >> (signalNumber - 1) & 1) != 0;
      }
    }
    return false;
  }

  pid_t pid;
};

// Waits, bounded, until `done` answers true; answers what it last said.
bool waitUntil(const std::function<bool()> &done) {
  const auto giveUp = SteadyClock::now() + std::chrono::seconds(5);
  while (!done() && SteadyClock::now() < giveUp) {
    usleep(1000);
  }
  return done();
}

// Whether a pipe holds all it can.
bool pipeIsFull(int pipeOut) {
  int count = 0;
  return ioctl(pipeOut, FIONREAD, &count) == 0 && count >= fcntl(pipeOut, F_GETPIPE_SZ);
}

// Shuts the game down, then writes words on stderr when its pipe is full, as
// main writes its last words to a terminal whose output is held (Ctrl-S) or
// slow; exits 0 if they went out whole. In a session of its own, so that a
// stop, were one made, would be dropped, not hang the test.
[[noreturn]] void shutDownAndWriteToAFullPipe(int pipeIn, const char *words) {
  setsid();
  dup2(pipeIn, STDERR_FILENO);
  GameManager::getInstance()->shutDown();
  fcntl(STDERR_FILENO, F_SETFL, O_NONBLOCK);
  const char nothing = 0;
  while (write(STDERR_FILENO, &nothing, 1) == 1) {
  }
  fcntl(STDERR_FILENO, F_SETFL, 0);
  std::fputs(words, stderr);  // waits for room
  std::_Exit(std::ferror(stderr) != 0 ? 1 : 0);
}

// A game shut down, its last words waiting on a full pipe, and a Ctrl-Z as
// they wait: 0 if they came out whole and the game exited 0.
int ctrlZWhileTheLastWordsWait() {
  const std::string words = "the last words, waiting for room\n";
  int ends[2];
  if (pipe(ends) != 0) {
    return 2;
  }
  const pid_t game = fork();
  if (game == 0) {
    close(ends[0]);
    shutDownAndWriteToAFullPipe(ends[1], words.c_str());
  }
  close(ends[1]);
  const ProcessView view(game);
  const int out = ends[0];
  // Where /proc shows the game's own calls, the Ctrl-Z comes while it is
  // asleep in the write, and no room is made until the signal is held off
  // and waiting or the write has ended (room made at once would let the write
  // finish before it saw the signal). Elsewhere the check is only weaker.
  const bool seen = waitUntil([out] { return pipeIsFull(out); }) &&
                    waitUntil([&view] { return view.asleepIn(SYS_write); });
  kill(game, SIGTSTP);
  if (seen) {
    waitUntil([&view] { return view.holdsOff(SIGTSTP) || view.ended(); });
  }
  std::string got;
  char buffer[65536];
  for (ssize_t count; (count = read(out, buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(count));
  }
  int status = 0;
  waitpid(game, &status, 0);
  const bool whole = got.size() >= words.size() &&
                     got.compare(got.size() - words.size(), words.size(), words) == 0;
  const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::fprintf(stderr, "seen asleep %d, whole %d, exited 0 %d\n", seen, whole, exited);
  return whole && exited ? 0 : 1;
}

// Ctrl-Z stays held off from shut-down to the exit: one pressed while the last
// words wait on the terminal cuts them off (the game's stop handler, without
// restart, would end the write), and it stops nothing.
TEST(GameManagerDeathTest, CtrlZAfterShutDownCutsOffNoWordsThatWaitOnTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ctrlZWhileTheLastWordsWait()), ::testing::ExitedWithCode(0), "");
}

// After the terminal is given back, a crash goes on as it would have: a
// signal that was sent is raised again, a fault happens again, and the
// process dies of the signal (or, in a sanitizer build, of the sanitizer's
// report on it).
TEST(GameManagerDeathTest, CrashSignalsStillKillTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *name;
    void (*crash)();
    int signalNumber;
  };
  const Case cases[] = {
      {"SIGSEGV sent", [] { std::raise(SIGSEGV); }, SIGSEGV},
      {"SIGBUS sent", [] { std::raise(SIGBUS); }, SIGBUS},
      {"SIGFPE sent", [] { std::raise(SIGFPE); }, SIGFPE},
      {"SIGILL sent", [] { std::raise(SIGILL); }, SIGILL},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"a write through a null pointer",
       [] {
         volatile int *volatile nowhere = nullptr;
         *nowhere = 1;
       },
       SIGSEGV},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
#if defined(__SANITIZE_ADDRESS__)
    const auto died = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
#else
    const auto died = ::testing::KilledBySignal(row.signalNumber);
#endif
    EXPECT_EXIT(
        {
          GameManager::getInstance();
          row.crash();
          std::exit(0);  // survived it
        },
        died, "");
  }
}

}  // namespace

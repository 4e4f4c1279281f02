#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include <gtest/gtest.h>
#include <ncurses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
#include "InputManager.h"
#include "LogManager.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using Journal = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

long msSince(SteadyClock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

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

class GameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testterm::clearWorld();
    game->setGameOver(false);
    InputManager::getInstance()->discardInput();  // keys left over from other tests
    werase(GraphicsManager::getInstance()->getCurrentBuffer());
  }
  void TearDown() override {
    game->setGameOver(false);
    testterm::clearWorld();
  }

  GameManager *game = GameManager::getInstance();
  Journal journal;
};

// On the real clock, only what no load can break: at least the time slept has
// passed. The exact counting, forwards and backwards, is HeldClockTest's.
TEST(ClockTest, CountsAtLeastTheTimeSleptOnTheRealClock) {
  Clock clock;
  usleep(60000);
  const long split = clock.split();
  EXPECT_GE(split, 59);
  EXPECT_GE(clock.split(), split) << "split restarted the clock";
  EXPECT_GE(clock.delta(), split);
  usleep(20000);
  EXPECT_GE(clock.delta(), 19);
}

TEST(SleepTimeTest, SleepsAwayTheRestOfTheFrame) {
  struct Case {
    long elapsedMs;
    long sleepNs;
  };
  const Case cases[] = {
      {0, 33000000L}, {1, 32000000L}, {32, 1000000L},  {33, 0}, {34, 0},
      {40, 0},        {1000, 0},      {-1, 34000000L},  // a clock that went backwards
  };
  for (const Case &row : cases) {
    SCOPED_TRACE("work of " + std::to_string(row.elapsedMs) + " ms");
    EXPECT_EQ(GameManager::sleepTime(33, row.elapsedMs), row.sleepNs);
  }
  EXPECT_EQ(GameManager::sleepTime(999, 0), 999000000L);
  EXPECT_EQ(GameManager::sleepTime(100, 99), 1000000L);
}

TEST_F(GameLoopTest, NoFrameRunsWhenTheGameIsAlreadyOver) {
  new FrameProbe(&journal, 1);
  const int steps = game->getStepCount();
  game->setGameOver(true);
  game->run(33);
  EXPECT_EQ(game->getStepCount(), steps);
  EXPECT_EQ(game->getFrameTime(), 33);
  EXPECT_TRUE(journal.empty());

  const std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("clock initialized, starting time is: ", 0), 0u)
      << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "end of gameloop");
}

TEST_F(GameLoopTest, RunsFramesUntilAHandlerEndsTheGame) {
  auto *probe = new FrameProbe(&journal, 3);
  const int steps = game->getStepCount();
  const std::size_t linesBefore = logLines().size();
  const auto start = SteadyClock::now();
  game->run(33);
  const long took = msSince(start);

  EXPECT_EQ(game->getStepCount(), steps + 3);
  EXPECT_TRUE(game->getGameOver());
  EXPECT_EQ(journal, (Journal{
                         "f1 __step__ A count 0 blank",
                         "f1 draw A at 40",
                         "f2 __step__ B count 0 blank",
                         "f2 draw B at 40",
                         "f3 __step__ A count 0 blank",
                         "f3 draw A at 40",
                     }));
  // Frame 3 draws where frame 1 did: the swaps erased it in between. Each
  // frame sleeps to 33 ms, the last one too, before the loop sees the flag.
  EXPECT_GE(took, 3 * 33 - 3);
  EXPECT_LT(took, 3 * 33 + 250);

  // The loop leaves the world as it is: nothing marked, nothing deleted.
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  EXPECT_EQ(all.getCount(), 1);
  ObjectListIterator it(&all);
  EXPECT_EQ(it.currentObject(), probe);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), linesBefore + 2);
  EXPECT_EQ(lines[linesBefore].rfind("clock initialized, starting time is: ", 0), 0u);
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
                         "f2 __step__ B count 0 blank",
                         "f2 draw B at 42",
                     }));
  // After the last frame's swap, drawing goes to the erased first buffer.
  EXPECT_EQ(testterm::charAt(42, 12), ' ');
}

TEST_F(GameLoopTest, QuitKeyEndsTheLoopAfterThatFrameIsFinished) {
  new FrameProbe(&journal, 100, 'q');
  const int steps = game->getStepCount();
  testterm::type("qx");
  const auto start = SteadyClock::now();
  game->run(33);
  EXPECT_GE(msSince(start), 30) << "the last frame did not sleep";
  EXPECT_EQ(game->getStepCount(), steps + 1);
  EXPECT_EQ(journal, (Journal{
                         "f1 __keyboard__ A 113",
                         "f1 __step__ A count 0 blank",
                         "f1 draw A at 40",
                     }));
}

TEST_F(GameLoopTest, SlowFramesAreNotFollowedBySleep) {
  auto *probe = new FrameProbe(&journal, 3);
  probe->onStep = [](int) { usleep(45000); };  // more than the frame time
  const auto start = SteadyClock::now();
  game->run(33);
  const long took = msSince(start);
  EXPECT_GE(took, 3 * 45);
  // A sleep after any of them would add at least 33 ms, or catch up for them.
  EXPECT_LT(took, 3 * 45 + 60);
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

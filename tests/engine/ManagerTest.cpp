#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include "Manager.h"

#include <gtest/gtest.h>
#include <ncurses.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildChecks.h"
#include "Event.h"
#include "EventStep.h"
#include "GTestCompat.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Terminal.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

// Only a read that waits for a key comes near this; a sound one is over at
// once, however loaded the machine.
constexpr unsigned kHungAfterSeconds = 10;

// The messages of the log so far, without their time stamps.
std::vector<std::string> logMessages() {
  static const std::regex line(R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  (.*))");
  std::vector<std::string> messages;
  std::istringstream text(testterm::logText());
  std::string raw;
  while (std::getline(text, raw)) {
    std::smatch match;
    messages.push_back(std::regex_match(raw, match, line) ? match[1].str() : "<malformed> " + raw);
  }
  return messages;
}

int count(const std::vector<std::string> &messages, const std::string &message) {
  int found = 0;
  for (const std::string &m : messages) {
    found += m == message ? 1 : 0;
  }
  return found;
}

using Journal = std::vector<std::string>;

// Writes down every event it is given, and can be told what to do on one.
class Listener : public Object {
 public:
  Listener(Journal *record, const std::string &name) : journal(record) { setType(name); }
  ~Listener() override { journal->push_back(getType() + " deleted"); }
  int eventHandler(Event *event) override {
    journal->push_back(getType() + " " + event->getType());
    if (react) {
      react(*this);
    }
    return 0;  // the engine ignores what handlers return
  }
  std::function<void(Listener &)> react;

 private:
  Journal *journal;
};

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { testterm::clearWorld(); }
  void TearDown() override { testterm::clearWorld(); }
  Journal journal;
};

TEST(ManagerBaseTest, IsStartedByItsConstructorAndNamedManager) {
  Manager manager;
  EXPECT_TRUE(manager.isStarted());
  EXPECT_EQ(manager.getType(), "manager");
  manager.shutDown();
  EXPECT_FALSE(manager.isStarted());
  EXPECT_EQ(manager.startUp(), 1);
  EXPECT_TRUE(manager.isStarted());
  manager.setType("Renamed");
  EXPECT_EQ(manager.getType(), "Renamed");
}

TEST(SingletonTest, EveryManagerIsOneStartedInstanceWithItsName) {
  struct Case {
    const char *name;
    std::function<Manager *()> get;
    const char *type;
  };
  const Case cases[] = {
      {"log", [] { return LogManager::getInstance(); }, "LogManager"},
      {"game", [] { return GameManager::getInstance(); }, "GameManager"},
      {"world", [] { return WorldManager::getInstance(); }, "WorldManager"},
      {"graphics", [] { return GraphicsManager::getInstance(); }, "manager"},
      {"input", [] { return InputManager::getInstance(); }, "manager"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    Manager *const first = row.get();
    EXPECT_EQ(row.get(), first);
    EXPECT_EQ(row.get(), first);
    EXPECT_TRUE(first->isStarted());
    EXPECT_EQ(first->getType(), row.type);
  }
}

TEST(SingletonTest, LogManagerStartedOnceAndFirst) {
  for (int i = 0; i < 3; ++i) {
    LogManager::getInstance();
    GameManager::getInstance();
  }
  const std::vector<std::string> messages = logMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "log manager has started!");
  EXPECT_EQ(count(messages, "log manager has started!"), 1);
  EXPECT_EQ(count(messages, "Game Manager has started!"), 1);
}

TEST_F(ManagerTest, BroadcastToAnEmptyWorldReachesNobody) {
  Event event;
  EXPECT_EQ(WorldManager::getInstance()->onEvent(&event), 0);
  EXPECT_EQ(GameManager::getInstance()->onEvent(&event), 0);
}

TEST_F(ManagerTest, EveryManagerBroadcastsToTheWholeWorldInOrder) {
  new Listener(&journal, "a");
  new Listener(&journal, "b");
  new Listener(&journal, "c");
  const Manager plain;
  const Manager *const managers[] = {
      LogManager::getInstance(),      GameManager::getInstance(),  WorldManager::getInstance(),
      GraphicsManager::getInstance(), InputManager::getInstance(), &plain,
  };
  for (const Manager *manager : managers) {
    SCOPED_TRACE(manager->getType());
    journal.clear();
    EventStep step;
    EXPECT_EQ(manager->onEvent(&step), 3);
    EXPECT_EQ(journal, (Journal{"a __step__", "b __step__", "c __step__"}));
  }
}

TEST_F(ManagerTest, ObjectCreatedDuringABroadcastMissesIt) {
  auto *parent = new Listener(&journal, "parent");
  parent->react = [this](Listener &self) {
    if (self.getType() == "parent") {
      new Listener(&journal, "child");
      self.react = nullptr;
    }
  };
  new Listener(&journal, "sibling");

  Event event;
  EXPECT_EQ(WorldManager::getInstance()->onEvent(&event), 2);
  EXPECT_EQ(journal, (Journal{"parent __undefined__", "sibling __undefined__"}));
  EXPECT_EQ(WorldManager::getInstance()->getAllObjects().getCount(), 3);

  // It gets the next one.
  journal.clear();
  EXPECT_EQ(WorldManager::getInstance()->onEvent(&event), 3);
  EXPECT_EQ(journal,
            (Journal{"parent __undefined__", "sibling __undefined__", "child __undefined__"}));
}

TEST_F(ManagerTest, ObjectMarkedDuringABroadcastStillGetsIt) {
  auto *killer = new Listener(&journal, "killer");
  auto *self = new Listener(&journal, "self");
  auto *victim = new Listener(&journal, "victim");
  killer->react = [victim](Listener &) { WorldManager::getInstance()->mark_for_delete(victim); };
  self->react = [](Listener &me) { WorldManager::getInstance()->mark_for_delete(&me); };

  Event event;
  EXPECT_EQ(GameManager::getInstance()->onEvent(&event), 3);
  EXPECT_EQ(journal,
            (Journal{"killer __undefined__", "self __undefined__", "victim __undefined__"}));

  // Marked ones stay until the update, and are gone after it.
  killer->react = nullptr;
  journal.clear();
  WorldManager::getInstance()->update();
  EXPECT_EQ(journal, (Journal{"victim deleted", "self deleted"}));
  EXPECT_EQ(WorldManager::getInstance()->onEvent(&event), 1);
}

// The tests below start the engine in a fresh copy of this process, where no
// manager exists yet.

TEST(ManagerDeathTest, GameManagerBringsUpLogGraphicsAndInputOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ChildChecks check;
        GameManager *game = GameManager::getInstance();
        WINDOW *const standard = stdscr;
        check.expect(GameManager::getInstance() == game, "one game manager");
        check.expect(game->isStarted(), "game manager started");
        check.expect(!game->getGameOver(), "game not over at start");
        check.expect(game->getStepCount() == 0, "no frame counted at start");
        check.expect(game->getFrameTime() == 0, "no frame time before run");
        check.expect(LogManager::getInstance()->isStarted(), "log manager started");
        check.expect(GraphicsManager::getInstance()->isStarted(), "graphics manager started");
        check.expect(standard != nullptr && !isendwin(), "curses running");
        // Before anything asks for the input manager, which would start it:
        // the game manager's start-up has made the reading's modes, so a read
        // with nothing typed answers at once (a read that waits ends the
        // child on the alarm).
        std::signal(SIGALRM, SIG_DFL);
        alarm(kHungAfterSeconds);
        check.expect(Terminal::getInstance()->readKey() == ERR, "a read found a key");
        alarm(0);
        check.expect(InputManager::getInstance()->isStarted(), "input manager started");
        check.expect(stdscr == standard, "curses started once");
        const std::vector<std::string> messages = logMessages();
        check.expect(messages == std::vector<std::string>{"log manager has started!",
                                                          "Game Manager has started!"},
                     "the log holds exactly the two start-up lines");
        check.expect(game->startUp() == 1, "start-up answers 1");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ManagerDeathTest, GameManagerShutsEveryManagerDownButKeepsObjectsAndLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ChildChecks check;
        GameManager *game = GameManager::getInstance();
        Journal journal;
        new Listener(&journal, "survivor");
        game->shutDown();
        check.expect(!game->isStarted(), "game manager shut down");
        check.expect(!LogManager::getInstance()->isStarted(), "log manager shut down");
        check.expect(!WorldManager::getInstance()->isStarted(), "world manager shut down");
        check.expect(!GraphicsManager::getInstance()->isStarted(), "graphics manager shut down");
        check.expect(!InputManager::getInstance()->isStarted(), "input manager shut down");
        check.expect(isendwin(), "terminal given back");
        check.expect(WorldManager::getInstance()->getAllObjects().getCount() == 1, "object kept");
        check.expect(journal.empty(), "no object deleted");
        LogManager::getInstance()->writeLog("the game is over");
        const std::vector<std::string> messages = logMessages();
        check.expect(!messages.empty() && messages.back() == "the game is over",
                     "the log is still written after shut-down");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ManagerDeathTest, InputRefusesToStartWithoutGraphics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ChildChecks check;
        GraphicsManager *graphics = GraphicsManager::getInstance();
        graphics->shutDown();
        check.expect(!graphics->isStarted(), "graphics shut down");
        InputManager *input = InputManager::getInstance();
        check.expect(isendwin(), "the terminal given back with graphics");
        check.expect(input->startUp() == -1, "start-up without graphics gives -1");
        // With graphics back up, the terminal is taken again and input starts.
        check.expect(graphics->startUp() == 1, "graphics restarted");
        check.expect(!isendwin(), "the terminal taken again with graphics");
        check.expect(input->startUp() == 1, "start-up with graphics gives 1");
        check.finish();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

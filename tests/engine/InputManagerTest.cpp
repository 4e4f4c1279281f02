#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include "InputManager.h"

#include <gtest/gtest.h>
#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "Event.h"
#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GTestCompat.h"
#include "HeldTime.h"
#include "Object.h"
#include "TestTerminal.h"

namespace {

using Journal = std::vector<std::string>;

// The rest of a frame, as the game loop sleeps it between two reads: the
// escape delay these reads wait through runs on the real clock.
constexpr useconds_t kRestOfFrameUs = 33000;

// Only a read that waits for a key (or a reading that never stops) comes
// near this; a sound one is over in milliseconds, however loaded the machine.
constexpr unsigned kHungAfterSeconds = 10;

// Writes down the input events it gets: "name key 120", "name click 10,5".
class InputLog : public Object {
 public:
  InputLog(Journal *record, const std::string &name) : journal(record) { setType(name); }
  int eventHandler(Event *event) override {
    if (event->getType() == "__keyboard__") {
      journal->push_back(getType() + " key " +
                         std::to_string(static_cast<EventKeyboard *>(event)->getKey()));
    } else if (event->getType() == "__mouse__") {
      const auto *mouse = static_cast<EventMouse *>(event);
      journal->push_back(getType() + (mouse->getMouseAction() == CLICKED ? " click " : " mouse? ") +
                         std::to_string(mouse->getMouseX()) + "," +
                         std::to_string(mouse->getMouseY()));
    } else {
      journal->push_back(getType() + " " + event->getType());
    }
    return 1;
  }

 private:
  Journal *journal;
};

class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A read that waits ends the test program on the alarm, rather than
    // hanging it.
    std::signal(SIGALRM, SIG_DFL);
    alarm(kHungAfterSeconds);
    testterm::clearWorld();
    // A reading clock that stands still: a frame reads all that was typed,
    // however slowly a loaded machine runs it. The tests of the reading's
    // time bound set a clock of their own.
    input->setTimeSource(&stillClock);
    input->setQuitKey('q');  // as the game names it
    input->discardInput();   // keys left over from other tests
    new InputLog(&journal, "in");
  }
  void TearDown() override {
    alarm(0);
    input->setTimeSource(nullptr);
    input->discardInput();
    testterm::clearWorld();
  }

  // One frame's worth of input, and the events it produced.
  Journal frame() {
    journal.clear();
    input->getInput();
    return journal;
  }

  // The events of `frames` frames, one list entry per event.
  Journal frames(int count) {
    Journal all;
    for (int i = 0; i < count; ++i) {
      const Journal one = frame();
      EXPECT_LE(one.size(), 1u) << "frame " << i << " sent more than one event";
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }

  InputManager *input = InputManager::getInstance();
  HeldTime stillClock;
  Journal journal;
};

TEST_F(InputManagerTest, IsStartedAfterGraphics) {
  EXPECT_TRUE(input->isStarted());
  EXPECT_EQ(input->getType(), "manager");
  // After a lone Escape curses waits this long for the rest of a sequence,
  // even in no-delay mode: within a frame, not its default second, and not
  // none, which would split the arrow keys.
  EXPECT_GT(get_escdelay(), 0);
  EXPECT_LT(get_escdelay(), 33);
  // No waiting to assemble clicks: a held button would hold the frame up.
  EXPECT_EQ(mouseinterval(-1), 0);
}

TEST_F(InputManagerTest, NoKeyNoEvent) { EXPECT_TRUE(frames(3).empty()); }

// The very first frame of a fresh input manager, with nothing typed: no
// event (the queue starts empty), here where no test has read before, and
// no wait for a key either (the alarm ends a read that waits).
[[noreturn]] void firstFrameOfAFreshQueue() {
  std::signal(SIGALRM, SIG_DFL);
  alarm(kHungAfterSeconds);
  Journal journal;
  InputManager *fresh = InputManager::getInstance();
  new InputLog(&journal, "in");
  fresh->getInput();
  std::fprintf(stderr, "%zu events\n", journal.size());
  std::_Exit(journal.empty() ? 0 : 1);
}

TEST(InputManagerDeathTest, FirstFrameWithNothingTypedHasNoEvent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(firstFrameOfAFreshQueue(), ::testing::ExitedWithCode(0), "");
}

// What bytes typed on the terminal become: the events, one a frame, in the
// order typed. Each row is typed at once, then read for a frame a byte and
// one more, so that nothing is left to come after the events listed.
TEST_F(InputManagerTest, TypedBytesGiveTheseEvents) {
  // The engine's names for the arrows are curses' codes, the numbers below.
  EXPECT_EQ(KEYCODE_DOWN, KEY_DOWN);
  EXPECT_EQ(KEYCODE_UP, KEY_UP);
  EXPECT_EQ(KEYCODE_LEFT, KEY_LEFT);
  EXPECT_EQ(KEYCODE_RIGHT, KEY_RIGHT);

  // The old six-byte mouse reports, pressed and released at (10, 5).
  const std::string shortPress = std::string("\x1b[M") + static_cast<char>(32) +
                                 static_cast<char>(33 + 10) + static_cast<char>(33 + 5);
  const std::string shortRelease =
      std::string("\x1b[M") + '#' + static_cast<char>(33 + 10) + static_cast<char>(33 + 5);
  struct Case {
    const char *name;
    std::string bytes;
    Journal events;
  };
  const Case cases[] = {
      // ---- letters arrive as their codes, capitals included; Enter as typed
      {"letters and capitals",
       "xzQXZ",
       {"in key 120", "in key 122", "in key 81", "in key 88", "in key 90"}},
      {"the quit key behind them: it alone", "xzQXZq", {"in key 113"}},
      {"carriage return and newline", "\r\n", {"in key 13", "in key 10"}},
      {"a code of 0 is never delivered", std::string("\0z", 2), {"in key 122"}},

      // ---- an arrow, as keypad mode sends it, is one keypad code
      {"down", "\x1bOB", {"in key 258"}},
      {"up", "\x1bOA", {"in key 259"}},
      {"left", "\x1bOD", {"in key 260"}},
      {"right", "\x1bOC", {"in key 261"}},

      // ---- keys typed together are read one a frame, in order
      {"letters and arrows",
       "ab\x1bOAz\x1bOD"
       "c",
       {"in key 97", "in key 98", "in key 259", "in key 122", "in key 260", "in key 99"}},
      {"Escape and a key", "\x1bz", {"in key 27", "in key 122"}},

      // ---- this terminal reports the mouse in its extended form, counting
      // cells from 1: a press, then a release, is one click at its cell
      {"a click", "\x1b[<0;11;6M\x1b[<0;11;6m", {"in click 10,5"}},
      {"a click in the first cell", "\x1b[<0;1;1M\x1b[<0;1;1m", {"in click 0,0"}},
      {"a click in the last cell", "\x1b[<0;80;24M\x1b[<0;80;24m", {"in click 79,23"}},
      // How long curses waits to assemble clicks, IsStartedAfterGraphics checks.
      {"a button pressed and held: nothing yet, and no wait", "\x1b[<0;31;4M", {}},
      {"its release is the click", "\x1b[<0;31;4m", {"in click 30,3"}},
      {"clicks among keys",
       "a\x1b[<0;11;6M\x1b[<0;11;6mb\x1b[<0;80;24M\x1b[<0;80;24mc",
       {"in key 97", "in click 10,5", "in key 98", "in click 79,23", "in key 99"}},

      // ---- xterm-256color's description announces the extended form, so the
      // old six-byte reports are plain keys
      {"a short-form press",
       shortPress,
       {"in key 27", "in key 91", "in key 77", "in key 32", "in key 43", "in key 38"}},
      {"a short-form release",
       shortRelease,
       {"in key 27", "in key 91", "in key 77", "in key 35", "in key 43", "in key 38"}},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    input->discardInput();
    testterm::type(row.bytes);
    EXPECT_EQ(frames(static_cast<int>(row.bytes.size()) + 1), row.events);
  }
}

TEST_F(InputManagerTest, EveryObjectGetsTheKeyInWorldOrder) {
  new InputLog(&journal, "second");
  new InputLog(&journal, "third");
  testterm::type("x");
  EXPECT_EQ(frame(), (Journal{"in key 120", "second key 120", "third key 120"}));
  EXPECT_EQ(frame(), Journal{});
}

// How short curses' wait for the rest of a sequence is, IsStartedAfterGraphics
// checks.
TEST_F(InputManagerTest, LoneEscapeDoesNotHoldUpTheFollowingKey) {
  testterm::type("\x1b");
  Journal got;
  for (int read = 0; read < 6; ++read) {
    if (read == 1) {
      testterm::type("z");
    }
    const Journal one = frame();
    got.insert(got.end(), one.begin(), one.end());
    usleep(kRestOfFrameUs);
  }
  EXPECT_EQ(got, (Journal{"in key 27", "in key 122"}));
}

// Each frame reads for 4 ms at most, on the reading's own clock: here one
// that moves on 1 ms every time it is looked at, so that the fifth read is
// the last of a frame. The keys left wait for the next frame; the q shows
// how far the first frame read.
TEST_F(InputManagerTest, ReadingStopsAfterItsTimeAndTheRestWaits) {
  HeldTime clock;
  clock.stepPerReading = 1000000;
  input->setTimeSource(&clock);
  struct Case {
    const char *typed;
    Journal handled;
  };
  const Case cases[] = {
      {"abcdq", {"in key 113"}},                    // the q within the first frame's reads
      {"abcdeq", {"in key 97", "in key 113"}},      // one read too many for it
      {"abcdefghiq", {"in key 97", "in key 113"}},  // the second frame reads on
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.typed);
    testterm::type(row.typed);
    EXPECT_EQ(frames(4), row.handled);
  }
}

// Escape held down with a fast repeat: every lone Escape waits in curses for
// the rest of a sequence, and the next one comes before that wait is over.
// The reading still stops within a frame, and a q among them is handled.
TEST_F(InputManagerTest, HeldEscapeDoesNotHoldUpTheFrame) {
  input->setTimeSource(nullptr);  // the reading's own bound, on the real clock
  // Held until the frames are done, or until a reading that never stops has
  // plainly hung: then the key is let go, so that the test ends and fails.
  std::atomic<bool> held{true};
  std::atomic<bool> underWay{false};  // the first Escape is there to read
  std::atomic<bool> gaveUp{false};
  std::thread repeat([&held, &underWay, &gaveUp] {
    const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(kHungAfterSeconds);
    constexpr useconds_t kRepeatUs = 20000;  // a fast key repeat
    testterm::type("\x1b");
    underWay = true;
    while (held) {
      if (std::chrono::steady_clock::now() >= hung) {
        gaveUp = true;
        return;
      }
      usleep(kRepeatUs);
      testterm::send("\x1b");  // not type(): the frames read meanwhile
    }
  });
  while (!underWay) {
    usleep(1000);
  }
  Journal got;
  for (int i = 0; i < 20; ++i) {
    if (i == 10) {
      testterm::type("q");
    }
    const Journal one = frame();
    got.insert(got.end(), one.begin(), one.end());
    usleep(kRestOfFrameUs);
  }
  held = false;
  repeat.join();
  EXPECT_FALSE(gaveUp) << "the frames' reading went on with the held Escape";
  EXPECT_GE(std::count(got.begin(), got.end(), "in key 27"), 3) << "the Escapes were not read";
  EXPECT_NE(std::find(got.begin(), got.end(), "in key 113"), got.end()) << "the q was not handled";
}

// The events that the letters of `text` make, one each, in order.
Journal keysOf(const std::string &text) {
  Journal keys;
  for (const char c : text) {
    keys.push_back("in key " + std::to_string(static_cast<unsigned char>(c)));
  }
  return keys;
}

TEST_F(InputManagerTest, TypeAheadBeyondTheQueueKeepsTheNewestKeysInOrder) {
  ASSERT_EQ(InputManager::TYPE_AHEAD, 10);
  struct Case {
    const char *name;
    std::string typed;  // at once
    std::string handled;
  };
  const Case cases[] = {
      {"one short of the queue", "abcdefghi", "abcdefghi"},
      {"a full queue", "abcdefghij", "abcdefghij"},
      {"one more than it holds", "abcdefghijk", "bcdefghijk"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    testterm::type(row.typed);
    EXPECT_EQ(frames(static_cast<int>(row.typed.size()) + 2), keysOf(row.handled));
  }
}

// A frame reads at most 4096 keys, as many as the terminal's input buffer
// holds and one more (the read that finds it empty): a flood of 4095 keys and
// two after them fills the queue with the flood's newest and the first of the
// two, and the last waits for the next frame.
TEST_F(InputManagerTest, AFrameReadsAsManyKeysAsTheTerminalHoldsAndOneMore) {
  testterm::type(std::string(4095, 'a'));  // all of them waiting to be read
  testterm::send("bc");                    // the terminal takes these as the flood is read
  Journal expected(9, "in key 97");
  expected.push_back("in key 98");
  expected.push_back("in key 99");
  EXPECT_EQ(frames(13), expected);
}

// More than the first frame could read one key at a time: the reading goes
// on over the next frames, for a few milliseconds each, and what is handled
// ends with the newest keys in order.
TEST_F(InputManagerTest, PasteIsReadInAFewFramesAndEndsWithItsNewestKeys) {
  input->setTimeSource(nullptr);  // the reading's own bound, on the real clock
  testterm::type(std::string(2990, '.') + "0123456789");
  const Journal handled = frames(400);
  ASSERT_GE(handled.size(), 10u);
  EXPECT_LT(handled.size(), 200u) << "the paste was not read ahead";
  EXPECT_EQ(Journal(handled.end() - 10, handled.end()), keysOf("0123456789"));
  EXPECT_EQ(std::count(handled.begin(), handled.end(), "in key 46"),
            static_cast<long>(handled.size()) - 10);
}

// The quit key goes ahead of everything: the next key handled, and nothing
// typed after it kept, however much is queued before it or typed behind it.
TEST_F(InputManagerTest, QuitKeyIsHandledInTheFrameThatReadsItWhateverFollows) {
  struct Case {
    const char *name;
    std::string before;  // typed and partly handled first
    std::string typed;   // then at once
  };
  const Case cases[] = {
      {"alone", "", "q"},
      {"ten keys behind it", "", "q1234567890"},
      {"a paste behind it", "", "q" + std::string(3000, 'a')},
      {"keys queued before it", "abcdefgh", "ijq12"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    if (!row.before.empty()) {
      testterm::type(row.before);
      EXPECT_EQ(frame(), keysOf(row.before.substr(0, 1)));
    }
    testterm::type(row.typed);
    EXPECT_EQ(frame(), keysOf("q"));
    EXPECT_EQ(frames(5), Journal{}) << "keys after the q were kept";
    input->discardInput();
  }
}

TEST_F(InputManagerTest, KeysTypedWhileOthersWaitQueueBehindThemAndPushTheOldestOut) {
  testterm::type("abc");
  EXPECT_EQ(frame(), keysOf("a"));
  testterm::type("defghijkl");  // with b and c, one more than the queue holds
  EXPECT_EQ(frames(12), keysOf("cdefghijkl"));
}

TEST_F(InputManagerTest, ShutDownDiscardsTheQueueAndWhatTheTerminalHolds) {
  testterm::type("abc");
  EXPECT_EQ(frame(), keysOf("a"));  // b and c wait in the queue
  testterm::type("def");            // and these in the terminal
  input->shutDown();
  EXPECT_FALSE(input->isStarted());
  ASSERT_EQ(input->startUp(), 1);
  EXPECT_EQ(frames(4), Journal{});
  testterm::type("g");
  EXPECT_EQ(frame(), keysOf("g"));
}

// A quit read ahead (a Ctrl-Z's look at the keys) but not yet handled goes
// with the shut-down too: started again, the input reads keys as before.
TEST_F(InputManagerTest, AQuitReadAheadGoesWithTheShutDown) {
  testterm::type("q");
  input->readPending();
  ASSERT_TRUE(input->getQuitWaiting());
  input->shutDown();
  ASSERT_EQ(input->startUp(), 1);
  EXPECT_FALSE(input->getQuitWaiting());
  testterm::type("g");
  EXPECT_EQ(frame(), keysOf("g"));
}

TEST_F(InputManagerTest, MouseCodeWithoutAMouseEventIsAKey) {
  MEVENT stale{};
  while (getmouse(&stale) == OK) {
  }
  ASSERT_EQ(ungetch(KEY_MOUSE), OK);
  EXPECT_EQ(frames(2), (Journal{"in key 409"}));
}

// Keys and clicks put straight into curses' input (as the fuzzer feeds the
// game) arrive as if typed, one a frame, without waiting for the terminal.
TEST_F(InputManagerTest, KeysAndClicksPutIntoCursesArriveAsTyped) {
  struct Case {
    const char *name;
    int key;  // -1: a click at (10, 5)
    Journal events;
  };
  const Case cases[] = {
      {"a letter", 'z', {"in key 122"}},        {"an arrow key", KEY_UP, {"in key 259"}},
      {"a click", -1, {"in click 10,5"}},       {"a code of 0", 0, {}},
      {"a resize", KEY_RESIZE, {"in key 410"}},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    if (row.key < 0) {
      testterm::pushClick(10, 5);
    } else {
      testterm::pushKey(row.key);
    }
    EXPECT_EQ(frames(2), row.events);
  }
}

}  // namespace

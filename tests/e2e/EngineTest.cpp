// The engine as a player meets it through the binary: the terminal taken over
// and given back, the log, and keys arriving one per frame.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "GameTerminal.h"
#include "Pictures.h"
#include "Scenes.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST_F(E2E, TakesTheTerminalOverAndGivesItBack) {
  ASSERT_TRUE(game.start());
  EXPECT_TRUE(game.alternateScreen());
  EXPECT_FALSE(game.cursorVisible());
  // The command line that started the game is not part of the game's picture.
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return !s.contains("stty -g"); },
                           "a screen of the game's own"));

  ASSERT_TRUE(game.quitCleanly());
  // The shell's own screen is back, with the command line on it.
  EXPECT_TRUE(game.screen().contains("stty -g > stty.before")) << game.screen().picture();
}

TEST_F(E2E, LogsStartUpAndShutDownInOrder) {
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.quitCleanly());
  const std::time_t after = std::time(nullptr);

  const std::vector<std::string> lines = game.logLines();
  const std::regex format(R"(^\|Time:  \d\d : \d\d : \d\d\|  Message:  (.*)$)");
  std::vector<std::string> messages;
  for (const std::string &line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, format)) << "log line: " << line;
    messages.push_back(match[1]);
  }
  // Checked on messages, not lines: GCC 14 then sees messages[0] exists.
  ASSERT_GE(messages.size(), 5u) << game.log();
  EXPECT_EQ(messages[0], "log manager has started!");
  EXPECT_EQ(messages[1], "Game Manager has started!");
  std::smatch clock;
  ASSERT_TRUE(std::regex_match(messages[2], clock,
                               std::regex(R"(clock initialized, starting time is: (\d+))")))
      << messages[2];
  const long startSeconds = std::stol(clock[1]);
  EXPECT_GE(startSeconds, static_cast<long>(before));
  EXPECT_LE(startSeconds, static_cast<long>(after));
  EXPECT_EQ(messages[messages.size() - 2], "end of gameloop");
  EXPECT_EQ(messages.back(), "the game is over");
  // Between them only deletions; the log is the engine's, no scene writes to it.
  for (size_t i = 3; i + 2 < messages.size(); ++i) {
    EXPECT_EQ(messages[i], "marking for deletion") << "log line " << i;
  }
}

TEST_F(E2E, EachRunStartsTheLogAfresh) {
  {
    std::ofstream old(game.dir() + "/quillwork.log");
    for (int i = 0; i < 200; ++i) {
      old << "a line left over from some older run\n";
    }
  }
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.quitCleanly());
  const std::string first = game.log();
  EXPECT_EQ(first.find("older run"), std::string::npos) << first;

  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.quitCleanly());
  const std::vector<std::string> lines = game.logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("log manager has started!"), std::string::npos) << game.log();
  int starts = 0;
  for (const std::string &line : lines) {
    starts += line.find("log manager has started!") != std::string::npos;
  }
  EXPECT_EQ(starts, 1) << game.log();
  EXPECT_NE(lines.back().find("the game is over"), std::string::npos);
}

// Curses' own wait after a lone Escape, a second, which the game shortens: the
// bounds below stay well under a key held up that long.
constexpr long kCursesEscapeWaitMs = 1000;

TEST_F(E2E, KeyRightAfterEscapeIsNotSwallowed) {
  // Curses waits a moment after a lone Escape for the rest of a sequence; the
  // key that follows must still arrive as itself, and at once.
  ASSERT_TRUE(game.start());
  const auto sent = Clock::now();
  game.press("Escape");
  game.type("q");
  ASSERT_TRUE(game.waitForExit(1000));
  const long long ms = msSince(sent);
  EXPECT_LT(ms, boundBelowFault(200, kCursesEscapeWaitMs))
      << "Escape then 'q' took " << ms << " ms to quit";
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(game.sttyAfter(), game.sttyBefore());
}

// A pause the game's short Escape wait is over by, and curses' own is not:
// a 'q' after it still ends the game at once.
constexpr int kPauseAfterEscapeMs = 150;

TEST_F(E2E, KeyAfterAPauseFollowingEscapeActsPromptly) {
  ASSERT_TRUE(game.start());
  game.press("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseAfterEscapeMs));
  const auto sent = Clock::now();
  game.type("q");
  ASSERT_TRUE(game.waitForExit(1000));
  const long long ms = msSince(sent);
  EXPECT_LT(ms, boundBelowFault(200, kCursesEscapeWaitMs)) << "'q' took " << ms << " ms to quit";
}

bool onTitlePage(const Screen &s) { return sceneOf(s) == Scene::TitlePage; }
bool onInstructions(const Screen &s) { return sceneOf(s) == Scene::Instructions; }

// Frames the game has run: the sleep recorder, preloaded, writes a line a frame.
int framesRun(const std::string &sleepLog) {
  std::ifstream in(sleepLog);
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    lines += in.eof() ? 0 : 1;  // a line still being written is not yet a frame
  }
  return lines;
}

// Looks often enough to see each flip of a burst, a frame apart.
constexpr int kFlipPollMs = 2;
constexpr long long kFrameMs = 33;  // the game's frame

TEST_F(E2E, KeysTypedInABurstArriveOnePerFrameInOrder) {
  // Each 'x' flips the title screen's page. A burst faster than the frame
  // rate is handled a key a frame, none in fewer frames than keys; the game
  // keeps 10 keys waiting, so of a longer burst the newest 10 are handled.
  // Frames are counted by the game's own sleeps, not by the wall clock: a
  // poller that looks late can only find more frames gone by, never fewer.
  const std::string sleepLog = game.dir() + "/sleeps";
  game.addGameEnv("LD_PRELOAD", WILDJOG_E2E_SLEEP_RECORDER);
  game.addGameEnv("WILDJOG_SLEEP_LOG", sleepLog);
  // In a sanitizer build the recorder comes before the sanitizer's runtime.
  game.addGameEnv("ASAN_OPTIONS", kPreloadAsanOptions);
  struct Burst {
    int keys;
    int flips;
  };
  for (const Burst row : {Burst{9, 9}, Burst{10, 10}, Burst{21, 10}}) {
    const int burst = row.keys;
    SCOPED_TRACE(std::to_string(burst) + " keys");
    std::remove(sleepLog.c_str());
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitFor(onTitlePage, "the title page"));
    Screen last = game.seen();
    const int framesBefore = framesRun(sleepLog);
    game.type(std::string(burst, 'x'));
    const auto sent = Clock::now();
    int framesAtLastFlip = -1;
    auto quietSince = Clock::now();
    auto lastLook = Clock::now();
    long long longestLookMs = 0;  // from one look to the next
    while (msSince(quietSince) < 300 * slowdown() || game.pendingInput() > 0) {
      ASSERT_LT(msSince(sent), 10000 * slowdown()) << "the burst was never worked through";
      Screen now = game.screen();
      longestLookMs = std::max(longestLookMs, msSince(lastLook));
      lastLook = Clock::now();
      if (now != last) {
        framesAtLastFlip = framesRun(sleepLog);
        last = now;
        quietSince = Clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kFlipPollMs));
    }
    if (row.flips % 2 == 1) {
      EXPECT_TRUE(onInstructions(last)) << last.picture();
    } else {
      EXPECT_TRUE(onTitlePage(last)) << last.picture();
    }
    // The last flip comes flips - 1 frames after the first; its own frame's
    // sleep may not be written yet when it is seen. A poller that stalls
    // through the last flips sees the last change that early: flips are
    // missed in pairs (one alone would leave the other page), as many as
    // the frames of the longest time between two looks (one pair where a
    // look is quick; more where tmux itself is slow, as under an emulator).
    // After an even number the page is the first one again, and a poller
    // that stalled throughout saw no change: nothing to judge by.
    ASSERT_GE(framesBefore, 1) << "no frame recorded: is the sleep recorder preloaded?";
    const long long framesPerLook = (longestLookMs + kFrameMs - 1) / kFrameMs;
    const int missed = 2 * static_cast<int>(std::max<long long>(1, framesPerLook));
    if (row.flips % 2 == 1 || framesAtLastFlip >= 0) {
      EXPECT_GE(framesAtLastFlip - framesBefore, row.flips - 1 - missed)
          << "the last flip seen " << framesAtLastFlip - framesBefore
          << " frames after the burst; looks up to " << longestLookMs << " ms apart";
    }
    ASSERT_TRUE(game.quitCleanly());
  }
}

TEST_F(E2E, KeyRightAfterEscapeFlipsThePagePromptly) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.waitFor(onTitlePage, "the title page"));
  const auto sent = Clock::now();
  game.press("Escape");
  game.type("x");
  ASSERT_TRUE(game.waitFor(onInstructions, "the instructions page", 1000));
  const long long ms = msSince(sent);
  EXPECT_LT(ms, boundBelowFault(200, kCursesEscapeWaitMs))
      << "Escape then 'x' took " << ms << " ms";
  ASSERT_TRUE(game.quitCleanly());
}

// A press and a release of the first button, as an xterm reports them once
// the game has asked for the mouse.
std::vector<unsigned char> click(int x, int y, int releaseX, int releaseY) {
  auto byte = [](int cell) { return static_cast<unsigned char>(33 + cell); };
  return {0x1b, '[', 'M', 32, byte(x), byte(y), 0x1b, '[', 'M', 35, byte(releaseX), byte(releaseY)};
}
std::vector<unsigned char> click(int x, int y) { return click(x, y, x, y); }

TEST_F(E2E, MouseClicksChangeNothingAndHoldNothingUp) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.waitFor(onTitlePage, "the title page"));
  const Screen title = game.seen();
  // Clicks on the hints, and a drag whose first column byte reads as 'x'
  // (taken as keys, it would flip the page), then a real 'x': only that one
  // may flip the page, and without delay.
  game.sendBytes(click(45, 3));
  game.sendBytes(click(41, 5));
  game.sendBytes(click(87, 4, 10, 4));
  game.sendBytes(click(0, 0));
  const auto sent = Clock::now();
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  EXPECT_LT(msSince(sent), boundBelowFault(400, kCursesEscapeWaitMs))
      << "the clicks held the game up";
  for (int i = 0; i < 3; ++i) {
    game.sendBytes(click(10 + i, 20));
  }
  game.type("x");
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == title; }, "the title page again"));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(E2E, TerminalWithoutColoursStillShowsTheGameInBold) {
  game.setGameTerm("vt100");
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.waitFor(onTitlePage, "the title page"));
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  game.type("zxxxxxxx");
  ASSERT_TRUE(game.waitForScreen(kNewField));
  const auto cells = game.cells();
  // The pennant keeps its place, in the terminal's own colour like the rest.
  for (const auto &at : {std::pair<int, int>{74, 10}, {0, 20}, {74, 14}, {1, 1}}) {
    const Cell &c = cells[at.second][at.first];
    EXPECT_TRUE(c.bold && c.fg == -1) << "(" << at.first << "," << at.second << ") '" << c.ch
                                      << "' fg " << c.fg << (c.bold ? " bold" : " not bold");
  }
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace e2e

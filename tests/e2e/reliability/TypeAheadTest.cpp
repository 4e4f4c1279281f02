// Keys typed faster than the game handles them, one a frame: an arrow held
// with a fast repeat, a paste. The game keeps up with the newest keys, so 'q'
// and Ctrl-C behind any amount of them end it within half a second, a held
// key stops soon after its release, and nothing typed during the game is left
// for the shell to run.
#include <signal.h>

#include <string>

#include "Play.h"
#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

constexpr int kHalfSecondMs = 500;

struct Backlog {
  const char *name;
  int count;           // keys queued at once before the ending key
  const char *key;     // which, by tmux's name
  const char *ending;  // typed "q", or a key by tmux's name
  int status;
};

void PrintTo(const Backlog &backlog, std::ostream *out) { *out << backlog.name; }

// An arrow held with a fast repeat, and a paste of letters. The paste is more
// than the terminal's input buffer of 4 KB, which fills unless the game reads
// it, and then holds Ctrl-C back.
const Backlog kBacklogs[] = {
    {"QBehind300Arrows", 300, "Up", "q", 0},
    {"QBehindAPasteOf10000Keys", 10000, "a", "q", 0},
    {"CtrlCBehind300Arrows", 300, "Up", "C-c", 128 + SIGINT},
    {"CtrlCBehindAPasteOf10000Keys", 10000, "a", "C-c", 128 + SIGINT},
};

class TypeAhead : public E2E, public ::testing::WithParamInterface<Backlog> {};

TEST_P(TypeAhead, EndsTheGameWithinHalfASecond) {
  const Backlog backlog = GetParam();
  prepareShell(game);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));  // where these keys do nothing
  game.press({"-N", std::to_string(backlog.count), backlog.key});
  if (std::string(backlog.ending) == "q") {
    game.type("q");
  } else {
    game.press(backlog.ending);
  }
  const long long ms = msUntilGone(game.pid(), 3000 * slowdown());
  printFigure(
      std::string(backlog.ending) + " behind " + std::to_string(backlog.count) + " " + backlog.key,
      ms);
  ASSERT_GE(ms, 0) << "the game still runs 3 s after " << backlog.ending;
  EXPECT_LE(ms, kHalfSecondMs * slowdown());
  ASSERT_TRUE(game.waitForExit());
  EXPECT_EQ(game.exitStatus(), backlog.status);
  game.expectExitStatus(backlog.status);
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_TRUE(wellFormedLog(game.log()));
}

INSTANTIATE_TEST_SUITE_P(Backlogs, TypeAhead, ::testing::ValuesIn(kBacklogs), RowName());

// The walker after two battles: the next encounter is a battle straight
// away, with no conversation before it, and in a battle every Right moves
// the target marker. So each arrow handled shows on the screen, on the field
// or in the battle it walks into.
::testing::AssertionResult walkerAfterTwoBattles(GameTerminal &game) {
  ::testing::AssertionResult field = reach(game, Scene::Field);
  for (int battle = 0; field && battle < 2; ++battle) {
    field = walkUntilEncounter(game);
    if (field) {
      field = finishConversation(game);  // the first two battles have one before
    }
    if (field) {
      field = game.waitFor([](const Screen &s) { return isScene(s, Scene::Battle); }, "a battle");
    }
    if (field) {
      Choice run;
      run.command = kRun;
      choose(game, readBattle(game.screen()), run);
      field = finishConversation(game);  // and one after
    }
    if (field) {
      field = game.waitFor([](const Screen &s) { return isScene(s, Scene::Field); }, "the field");
    }
  }
  return field;
}

TEST_F(E2E, HeldArrowStopsWithinHalfASecondOfItsRelease) {
  constexpr int kRepeatMs = 25;  // 40 repeats a second
  constexpr int kHeldMs = 5000;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(walkerAfterTwoBattles(game));

  const auto pressed = Clock::now();
  for (int i = 0; i * kRepeatMs < kHeldMs; ++i) {
    std::this_thread::sleep_until(pressed + std::chrono::milliseconds(i * kRepeatMs));
    game.press("Right");
  }
  const auto released = Clock::now();

  // Watched until it has stood still for a second: the last change is where
  // the walker (or the battle it ran into) stopped.
  Screen last = game.screen();
  auto lastChange = released;
  int changes = 0;
  while (msSince(lastChange) < 1000 * slowdown() && msSince(released) < 20000) {
    const Screen now = game.screen();
    if (now != last) {
      last = now;
      lastChange = Clock::now();
      ++changes;
    }
  }
  const long long overshoot =
      std::chrono::duration_cast<std::chrono::milliseconds>(lastChange - released).count();
  printFigure(
      "a held arrow's overshoot after release (" + std::to_string(changes) + " screen changes)",
      overshoot);
  EXPECT_LE(overshoot, kHalfSecondMs * slowdown()) << last.picture();
  ASSERT_TRUE(game.quitCleanly());
}

// A way out with keys still typed behind it: a shell command that makes a
// file. Typed at once, so that they wait together; the 'q' with no more
// behind it than the game keeps. Blanks in front, in case a game that reads a
// key a frame has read one before the signal.
struct WayOut {
  const char *name;
  const char *typed;  // then Enter
  int signal;         // sent after the keys, or 0
  int status;
};

void PrintTo(const WayOut &way, std::ostream *out) { *out << way.name; }

const WayOut kWaysOut[] = {
    {"QuitKey", "q>LEAKED", 0, 0},
    {"Sigterm", "  >LEAKED", SIGTERM, 128 + SIGTERM},
};

class TypedDuringTheGame : public E2E, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TypedDuringTheGame, NeverReachesTheShell) {
  const WayOut way = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  game.type(way.typed);
  game.press("Enter");
  if (way.signal != 0) {
    ASSERT_EQ(::kill(game.pid(), way.signal), 0);
  }
  ASSERT_TRUE(game.waitForExit());
  EXPECT_EQ(game.exitStatus(), way.status);
  game.expectExitStatus(way.status);

  // The shell reads its terminal in order: once it has run this marker, it
  // has run anything the game left there before it.
  game.type("echo DONE");
  game.press("Enter");
  auto hasRow = [](const Screen &s, const std::string &text) {
    for (int y = 0; y < kRows; ++y) {
      if (s.row(y).substr(0, text.size()) == text &&
          s.row(y).find_first_not_of(' ', text.size()) == std::string::npos) {
        return true;
      }
    }
    return false;
  };
  const auto begin = Clock::now();
  Screen s = game.screen();
  while (!hasRow(s, "DONE") && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
    s = game.screen();
  }
  ASSERT_TRUE(hasRow(s, "DONE")) << "the shell did not run the marker\n" << s.picture();
  EXPECT_FALSE(exists(game.dir() + "/LEAKED")) << "keys typed during the game reached the shell\n"
                                               << s.picture();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TypedDuringTheGame, ::testing::ValuesIn(kWaysOut), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e

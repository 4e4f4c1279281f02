// Signals in every scene: Ctrl-C and Ctrl-\ typed at the terminal, kill's
// SIGTERM and SIGHUP, the terminal itself closed, and Ctrl-Z with fg. The game
// ends through its normal shut-down (terminal given back, log complete) or, on
// Ctrl-Z, comes back whole. On the title page, every way out is WaysOutTest's.
#include <signal.h>

#include <string>

#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

const Scene kScenes[] = {Scene::TitlePage, Scene::Dialogue, Scene::Field, Scene::Battle,
                         Scene::GameOver};
// The scenes past the title page.
const Scene kPlayScenes[] = {Scene::Dialogue, Scene::Field, Scene::Battle, Scene::GameOver};

struct Ending {
  const char *name;
  const char *typed;  // a key typed in the pane, or nullptr to send `signal` with kill
  int signal;
  int times;  // how often, all at once
};

const Ending kEndings[] = {
    {"CtrlC", "C-c", SIGINT, 1},
    // More arrive while the game is shutting down. Sent by kill: typed, the
    // ones after the game's end would reach the shell and cut its record short.
    {"SigintRepeated", nullptr, SIGINT, 6},
    {"CtrlBackslash", "C-\\", SIGQUIT, 1},
    {"KillTerm", nullptr, SIGTERM, 1},
    {"KillHup", nullptr, SIGHUP, 1},
};

void PrintTo(const Ending &ending, std::ostream *out) { *out << ending.name; }

std::string sceneLabel(Scene scene) {
  std::string label;
  bool upper = true;
  for (const char *c = sceneName(scene); *c != '\0'; ++c) {
    if (*c == ' ') {
      upper = true;
    } else {
      label += upper ? static_cast<char>(std::toupper(*c)) : *c;
      upper = false;
    }
  }
  return label;
}

// The log so far ends with the loop's and the game's last lines.
::testing::AssertionResult endsLikeAGame(const std::vector<std::string> &lines,
                                         const std::string &log) {
  if (lines.size() < 2 || lines[lines.size() - 2].find("end of gameloop") == std::string::npos ||
      lines.back().find("the game is over") == std::string::npos) {
    return ::testing::AssertionFailure() << "the log does not end with the loop's and the "
                                            "game's last lines:\n"
                                         << log;
  }
  return wellFormedLog(log);
}

class Signals : public E2E, public ::testing::WithParamInterface<std::tuple<Ending, Scene>> {};

TEST_P(Signals, EndTheGameAndGiveTheTerminalBack) {
  const Ending ending = std::get<0>(GetParam());
  const Scene scene = std::get<1>(GetParam());
  prepareShell(game);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, scene));
  if (ending.typed != nullptr) {
    for (int i = 0; i < ending.times; ++i) {
      game.press(ending.typed);
    }
  } else {
    ASSERT_EQ(::kill(game.pid(), ending.signal), 0);
    for (int i = 1; i < ending.times; ++i) {
      ::kill(game.pid(), ending.signal);  // fails once the game is gone
    }
  }
  ASSERT_TRUE(game.waitForExit());
  // It dies of the signal once the shut-down is done, so the shell sees why.
  EXPECT_EQ(game.exitStatus(), 128 + ending.signal);
  game.expectExitStatus(128 + ending.signal);
  EXPECT_EQ(game.sttyAfter(), game.sttyBefore());
  EXPECT_FALSE(game.alternateScreen()) << "the normal screen is not back";
  EXPECT_TRUE(game.cursorVisible()) << "the cursor is still hidden";
  EXPECT_TRUE(endsLikeAGame(game.logLines(), game.log()));
}

INSTANTIATE_TEST_SUITE_P(EverySignalInEveryScene, Signals,
                         ::testing::Combine(::testing::ValuesIn(kEndings),
                                            ::testing::ValuesIn(kPlayScenes)),
                         [](const ::testing::TestParamInfo<std::tuple<Ending, Scene>> &instance) {
                           return std::string(std::get<0>(instance.param).name) + "In" +
                                  sceneLabel(std::get<1>(instance.param));
                         });

// A key for each scene that visibly does something there.
const char *liveKey(Scene scene) {
  switch (scene) {
    case Scene::Field:
      return "Right";  // a step, or an encounter
    case Scene::Battle:
      return "Down";  // the selection moves
    default:
      return "x";  // page, line, or back to the title
  }
}

class Suspend : public E2E, public ::testing::WithParamInterface<Scene> {};

TEST_P(Suspend, CtrlZThenFgGivesBackTheWholeGame) {
  const Scene scene = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, scene));
  const Screen before = game.settle(game.screen());

  game.press("C-z");
  ASSERT_TRUE(game.waitForExit()) << "Ctrl-Z did not give the shell back";
  EXPECT_EQ(game.exitStatus(), 128 + SIGTSTP);
  EXPECT_TRUE(terminalGivenBack(game));
  ASSERT_TRUE(game.running() || !processGone(game.pid())) << "the stopped game is gone";

  ASSERT_TRUE(resume(game));
  EXPECT_TRUE(paneFlag(game, "mouse_any_flag")) << "no mouse reports after fg";
  EXPECT_TRUE(paneFlag(game, "keypad_cursor_flag")) << "the cursor keys not in their mode after fg";
  ASSERT_TRUE(
      game.waitFor([&](const Screen &s) { return s == before; }, "the scene redrawn as it was"))
      << "before Ctrl-Z:\n"
      << before.picture();

  const Screen after = game.step(liveKey(scene));
  EXPECT_NE(after, before) << "'" << liveKey(scene) << "' did nothing after fg\n"
                           << after.picture();
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Suspend, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene> &instance) {
                           return sceneLabel(instance.param);
                         });

// Suspended, the terminal resized, then fg: the game comes back at the new size.
TEST_F(E2E, ResizedWhileSuspendedComesBackAtTheNewSize) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::Instructions));
  const Screen before = game.settle(game.screen());
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit());
  ASSERT_TRUE(resizeTerminal(game, 50, 15));
  std::remove((game.dir() + "/rc").c_str());
  game.type("fg; echo $? > rc.tmp; stty -g > stty.after; mv rc.tmp rc");
  game.press("Enter");
  // The notice of a terminal below 80x24 covers columns 5 to 44 of rows 5 to 9.
  auto corner = [&](const Screen &s) {
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const bool inside = x < 50 && y < 15;
        if ((inside && x == 49 && y == 14) || (x >= 5 && x < 45 && y >= 5 && y < 10)) {
          continue;  // a terminal's last cell, which curses may leave alone; the notice
        }
        if (s.at(x, y) != (inside ? before.at(x, y) : ' ')) {
          return false;
        }
      }
    }
    return s.contains("needs 80x24, this is 50x15");
  };
  ASSERT_TRUE(game.waitFor(corner, "the instructions cut to 50x15"));
  ASSERT_TRUE(resizeTerminal(game, kColumns, kRows));
  letTheResizeRepaint();
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == before; }, "the whole page"))
      << before.picture();
  ASSERT_TRUE(game.quitCleanly());
}

// The terminal closed under the game (its window shut, the connection lost):
// the kernel hangs the terminal up. The game must end, not spin on a terminal
// that is gone, and still write its log.
class Hangup : public E2E, public ::testing::WithParamInterface<Scene> {};

TEST_P(Hangup, ClosedTerminalEndsTheGameWithItsLog) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, GetParam()));
  const int pid = game.pid();
  int status = -1;
  paneTmux(game, "respawn-pane -k", &status);
  ASSERT_EQ(status, 0) << "tmux could not close the terminal";
  const auto begin = Clock::now();
  while (!processGone(pid) && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  ASSERT_TRUE(processGone(pid)) << "the game still runs on a closed terminal";
  EXPECT_TRUE(endsLikeAGame(game.logLines(), game.log()));
  EXPECT_EQ(game.stderrText(), "");
}

// Closed while suspended: the kernel wakes the stopped game with SIGHUP and
// SIGCONT, and it must end as above rather than hang on in the background.
TEST_F(E2E, ClosedTerminalEndsASuspendedGame) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::Dialogue));
  const int pid = game.pid();
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit());
  int status = -1;
  paneTmux(game, "respawn-pane -k", &status);
  ASSERT_EQ(status, 0) << "tmux could not close the terminal";
  const auto begin = Clock::now();
  while (!processGone(pid) && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  ASSERT_TRUE(processGone(pid)) << "the suspended game outlived its terminal";
  EXPECT_TRUE(endsLikeAGame(game.logLines(), game.log()));
  EXPECT_EQ(game.stderrText(), "");
  game.expectExitStatus(128 + SIGTSTP);  // what the shell recorded at Ctrl-Z
}

INSTANTIATE_TEST_SUITE_P(Scenes, Hangup,
                         ::testing::Values(Scene::TitlePage, Scene::Field, Scene::Battle),
                         [](const ::testing::TestParamInfo<Scene> &instance) {
                           return sceneLabel(instance.param);
                         });

}  // namespace
}  // namespace reliability
}  // namespace e2e

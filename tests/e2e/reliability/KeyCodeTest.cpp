// Every other key a terminal can send, in every scene: function and editing
// keys, arrows with Shift, Ctrl or Alt (codes above 255), Alt and Ctrl
// combinations, capitals, bytes above 127, clicks and wheel turns. None may
// change the screen; the scene's own key still works afterwards, so no
// sequence was left half read.
#include <string>
#include <vector>

#include "Reliability.h"

namespace e2e {
namespace reliability {
namespace {

struct KeyGroup {
  const char *name;
  std::vector<std::string> named;  // tmux key names, sent together
  std::string typed;               // literal text
  std::vector<unsigned char> bytes;
};

std::vector<unsigned char> x10(std::initializer_list<std::vector<int>> events) {
  // X10 mouse reports, as the pane's terminal entry announces (kmous=\E[M):
  // ESC [ M, then button, column and row, each plus 32 (cells count from 1).
  std::vector<unsigned char> out;
  for (const std::vector<int> &e : events) {
    for (int b : {27, int('['), int('M'), 32 + e[0], 33 + e[1], 33 + e[2]}) {
      out.push_back(static_cast<unsigned char>(b));
    }
  }
  return out;
}

std::vector<unsigned char> text(const std::string &s) { return {s.begin(), s.end()}; }

const std::vector<KeyGroup> &keyGroups() {
  static const std::vector<KeyGroup> groups = {
      {"function keys",
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"},
       "",
       {}},
      {"Shift and Ctrl with function keys", {"S-F1", "S-F5", "C-F2", "C-F12", "M-F3"}, "", {}},
      {"editing keys", {"Home", "End", "PPage", "NPage", "IC", "DC", "BSpace", "BTab"}, "", {}},
      {"Enter, Tab, Space, Escape", {"Enter", "Tab", "Space", "Escape", "Enter"}, "", {}},
      {"arrows with Shift, Ctrl and Alt",
       {"S-Up", "S-Down", "S-Left", "S-Right", "C-Up", "C-Down", "C-Left", "C-Right", "M-Up",
        "M-Down", "M-Left", "M-Right"},
       "",
       {}},
      {"Alt combinations",
       {"M-a", "M-b", "M-X", "M-Z", "M-Q", "M-1", "M-Enter", "M-Space", "M-Tab", "M-["},
       "",
       {}},
      {"capital letters", {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {}},
      {"other small letters", {}, "abcdefghijklmnoprstuvwy", {}},
      {"digits and punctuation", {}, "0123456789`-=[]\\;',./~!@#$%^&*()_+{}|:\"<>?", {}},
      {"Ctrl combinations",
       {"C-a", "C-b", "C-d", "C-e", "C-f", "C-g", "C-h", "C-k", "C-l", "C-n",
        "C-o", "C-p", "C-r", "C-t", "C-u", "C-w", "C-y", "C-]", "C-^", "C-_"},
       "",
       {}},
      {"bytes above 127", {}, "\xc3\xa9\xe2\x82\xac\xc3\xbf", {}},
      {"clicks",
       {},
       "",
       x10({{0, 0, 0},
            {3, 0, 0},
            {0, 75, 21},
            {3, 75, 21},
            {0, 40, 19},
            {3, 40, 19},
            {2, 10, 10},
            {3, 10, 10},
            {64, 5, 5},
            {65, 5, 5}})},
      {"the other mouse protocol's reports", {}, "", text("\033[<0;10;5M\033[<0;10;5m")},
  };
  return groups;
}

// The game keeps this many keys waiting and drops the oldest of any more, so
// a group goes in runs of at most that many, each given the frames to be
// handled before the next: every key of the group reaches the scene.
constexpr int kQueuedKeys = 10;

void waitUntilHandled(GameTerminal &game) {
  const auto begin = Clock::now();
  while (game.pendingInput() > 0 && msSince(begin) < 3000 * slowdown()) {
    pauseMs(kPollMs);
  }
  // Read is not yet handled, and a handled key need not show: the frames that
  // handle a full queue, a key a frame, and a few to spare.
  pauseMs((kQueuedKeys + 3) * kFrameMs * slowdown());
}

// The keys a run of bytes makes: a mouse report of the kind the terminal
// announces is one, anything else a key a byte at most.
int keysIn(const std::vector<unsigned char> &bytes) {
  const bool report = bytes.size() == 6 && bytes[0] == 27 && bytes[1] == '[' && bytes[2] == 'M';
  return report ? 1 : static_cast<int>(bytes.size());
}

void sendInRuns(GameTerminal &game, const KeyGroup &group) {
  for (size_t i = 0; i < group.named.size(); i += kQueuedKeys) {
    for (size_t k = i; k < group.named.size() && k < i + kQueuedKeys; ++k) {
      game.press(group.named[k]);
    }
    waitUntilHandled(game);
  }
  for (size_t i = 0; i < group.typed.size(); i += kQueuedKeys) {
    game.type(group.typed.substr(i, kQueuedKeys));
    waitUntilHandled(game);
  }
  // Bytes are cut before an Escape only, so that no sequence is split.
  std::vector<unsigned char> run;
  std::vector<unsigned char> sequence;
  int runKeys = 0;
  auto flush = [&] {
    if (!run.empty()) {
      game.sendBytes(run);
      waitUntilHandled(game);
      run.clear();
      runKeys = 0;
    }
  };
  for (size_t i = 0; i <= group.bytes.size(); ++i) {
    if (i == group.bytes.size() || (group.bytes[i] == 27 && !sequence.empty())) {
      if (runKeys + keysIn(sequence) > kQueuedKeys) {
        flush();
      }
      run.insert(run.end(), sequence.begin(), sequence.end());
      runKeys += keysIn(sequence);
      sequence.clear();
    }
    if (i < group.bytes.size()) {
      sequence.push_back(group.bytes[i]);
    }
  }
  flush();
}

// A key for each scene that visibly does something there.
const char *liveKey(Scene scene) {
  switch (scene) {
    case Scene::Field:
      return "Right";
    case Scene::Battle:
    case Scene::BossBattle:
      return "Down";
    default:
      return "x";
  }
}

class OtherKeys : public E2E, public ::testing::WithParamInterface<Scene> {};

TEST_P(OtherKeys, ChangeNothingOnScreen) {
  const Scene scene = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, scene));
  const Screen before = game.settle(game.screen());
  ASSERT_TRUE(isScene(before, scene)) << before.picture();
  for (const KeyGroup &group : keyGroups()) {
    sendInRuns(game, group);
    const Screen after = game.settle(before);
    ASSERT_EQ(after, before) << group.name << " changed the " << sceneName(scene) << ":\n"
                             << after.picture() << "before:\n"
                             << before.picture();
    ASSERT_TRUE(game.running()) << "the game ended on " << group.name;
  }
  const Screen moved = game.step(liveKey(scene));
  EXPECT_NE(moved, before) << "'" << liveKey(scene) << "' no longer works";
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(EveryScene, OtherKeys,
                         ::testing::Values(Scene::TitlePage, Scene::Instructions, Scene::Dialogue,
                                           Scene::Field, Scene::Battle, Scene::GameOver,
                                           Scene::BossBattle),
                         [](const ::testing::TestParamInfo<Scene> &instance) {
                           std::string label;
                           for (const char *c = sceneName(instance.param); *c != '\0'; ++c) {
                             if (*c != ' ') {
                               label += *c;
                             }
                           }
                           return label;
                         });

// Ctrl-S and Ctrl-Q are keys like the others: the output goes on after
// Ctrl-S, and neither does anything.
TEST_F(E2E, FlowControlKeysDoNotStopThePicture) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  const Screen title = game.screen();
  game.press("C-s");
  game.type("xxx");
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return isScene(s, Scene::Instructions); },
                           "the instructions page after three flips, with no Ctrl-Q"));
  game.press("C-q");
  game.type("x");
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == title; }, "the title page again"));
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace reliability
}  // namespace e2e

// Whole games replayed key by key against recordings kept in recorded/: every
// frame's screen (as a hash of its cells, characters and colours) and every
// log line it wrote must come out as recorded. A change to the rules, the
// screens or the scene flow that shows anywhere in play shows here.
//
// The keys of a recording were chosen by a pilot that reads the world (walk
// the bottom row, fight or run, head for the goal), and stored with it, so a
// replay presses the same keys whatever the game does. Run with
// WILDJOG_RECORD_GAMES=1 to write the recordings afresh from the game as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "Dialogue.h"
#include "EventKeyboard.h"
#include "GameManager.h"
#include "Keys.h"
#include "Lose.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

// ---------------------------------------------------------------- keys

struct KeyName {
  const char *name;
  int key;
};
constexpr KeyName kKeyNames[] = {
    {"Up", KEYCODE_UP}, {"Down", KEYCODE_DOWN}, {"Left", KEYCODE_LEFT}, {"Right", KEYCODE_RIGHT},
    {"z", CHOOSE_KEY},  {"x", NEXT_KEY},        {"q", QUIT_KEY},        {"Z", 'Z'},
};

std::string nameOf(int key) {
  for (const KeyName &k : kKeyNames) {
    if (k.key == key) {
      return k.name;
    }
  }
  return "?";
}

int keyNamed(const std::string &name) {
  for (const KeyName &k : kKeyNames) {
    if (name == k.name) {
      return k.key;
    }
  }
  ADD_FAILURE() << "no key named " << name;
  return 0;
}

// ---------------------------------------------------------------- one frame

// What a frame left: its screen, its hash and the log lines it wrote.
struct Frame {
  std::string key;
  std::string hash;
  std::vector<std::string> log;
  std::string scenes;  // the scenes in the world after it, by class
  std::string screen;  // in a recording, only where the scenes changed
};

std::string hashOfScreen() {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a over every cell
  const auto mix = [&h](unsigned value) {
    h ^= value & 0xffU;
    h *= 1099511628211ULL;
  };
  for (int y = 0; y < testterm::kRows; ++y) {
    for (int x = 0; x < testterm::kColumns; ++x) {
      mix(static_cast<unsigned char>(testterm::charAt(x, y)));
      mix(static_cast<unsigned>(testterm::colourAt(x, y)));
      mix(testterm::boldAt(x, y) ? 1U : 0U);
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The log's lines from `offset` on, without their clock time.
std::vector<std::string> logLinesSince(std::size_t offset) {
  const std::string text = testterm::logText();
  std::vector<std::string> lines;
  std::istringstream rest(offset < text.size() ? text.substr(offset) : "");
  std::string line;
  const std::string mark = "|  Message:  ";
  while (std::getline(rest, line)) {
    const std::size_t at = line.find(mark);
    lines.push_back(at == std::string::npos ? line : line.substr(at + mark.size()));
  }
  return lines;
}

// The scenes in the world, by class, in construction order: a change of it is
// where a recording keeps the whole screen.
std::string sceneList() {
  std::string list;
  for (Object *object : worldObjects()) {
    list += dynamic_cast<TitleScreen *>(object) != nullptr  ? "title "
            : dynamic_cast<Player *>(object) != nullptr     ? "party "
            : dynamic_cast<Dialogue *>(object) != nullptr   ? "conversation "
            : dynamic_cast<Battle *>(object) != nullptr     ? "battle "
            : dynamic_cast<BossBattle *>(object) != nullptr ? "boss "
            : dynamic_cast<Lose *>(object) != nullptr       ? "lose "
                                                            : "other ";
  }
  return list;
}

// ---------------------------------------------------------------- a game

// The world of one game. The clock's seconds, which seed the walker's rolls
// when a party is made, are replaced by the recording's seed right after
// that frame; every battle seeds itself.
class Game {
 public:
  explicit Game(unsigned walkerSeed) : seed(walkerSeed) {
    new TitleScreen;  // the world owns it
    logOffset = testterm::logText().size();
  }

  Frame press(int key) {
    const std::vector<Player *> before = objectsOf<Player>();
    keyToWorld(key);
    const std::vector<Player *> after = objectsOf<Player>();
    if (!after.empty() && (before.empty() || before[0]->getId() != after[0]->getId())) {
      std::srand(seed);
    }
    testterm::drawWorld();
    Frame frame;
    frame.key = nameOf(key);
    frame.hash = hashOfScreen();
    frame.log = logLinesSince(logOffset);
    logOffset = testterm::logText().size();
    frame.scenes = sceneList();
    frame.screen = screen();
    return frame;
  }

 private:
  unsigned seed;
  std::size_t logOffset = 0;
};

// ---------------------------------------------------------------- the pilot

// How a recorded game is played.
struct Plan {
  const char *name;
  unsigned seed;
  bool viaInstructions;  // the first start from the instructions page
  int fightBelowLevel;   // win battles while the party is below this level; run after
  bool losing;           // attack only, the target changed every time: the party falls
  int encountersFirst;   // battles ended before heading for the goal
};

constexpr int kCommandAttack = 0;
constexpr int kCommandSpell = 1;
constexpr int kCommandRun = 2;
constexpr int kGoalX = 74;
constexpr int kGoalY = 14;
constexpr int kTurnAround = 60;

// The command that wins battles: Strike, Rejuvenate when a caster runs dry,
// Eruption, Heal when the party is hurt.
int winningCommand(const Player *party, int turn) {
  const bool canPay = party->getMP(turn) >= 10;
  int missing = 0;
  for (int i = 0; i < PARTY_SIZE; ++i) {
    missing += party->getMaxHP(i) - party->getHP(i);
  }
  switch (turn) {
    case 1:
      return canPay && (party->getMP(2) < 10 || party->getMP(3) < 10) ? kCommandSpell
                                                                      : kCommandAttack;
    case 3:
      return canPay && missing >= 40 ? kCommandSpell : kCommandAttack;
    default:
      return canPay ? kCommandSpell : kCommandAttack;
  }
}

// The key that moves the selection toward `row`, or chooses it there.
int keyForRow(int selection, int row) {
  return selection < row ? KEYCODE_DOWN : selection > row ? KEYCODE_UP : CHOOSE_KEY;
}

class Pilot {
 public:
  explicit Pilot(const Plan &chosen) : plan(chosen) {}

  bool done() const { return finished; }

  int nextKey() {
    if (!objectsOf<Lose>().empty()) {
      return NEXT_KEY;
    }
    if (const std::vector<TitleScreen *> titles = objectsOf<TitleScreen>(); !titles.empty()) {
      return titleKey(titles[0]);
    }
    if (starts == 2) {
      return secondGameKey();
    }
    if (const std::vector<BossBattle *> bosses = objectsOf<BossBattle>(); !bosses.empty()) {
      return bossKey(bosses[0]);
    }
    if (const std::vector<Battle *> battles = objectsOf<Battle>(); !battles.empty()) {
      return battleKey(battles[0]);
    }
    if (!objectsOf<Dialogue>().empty()) {
      return NEXT_KEY;
    }
    return fieldKey(objectsOf<Player>()[0]);
  }

 private:
  int titleKey(const TitleScreen *title) {
    if (title->getInstructions() != 0) {
      return NEXT_KEY;
    }
    if (plan.viaInstructions && !sawInstructions) {
      sawInstructions = true;
      return NEXT_KEY;
    }
    ++starts;
    return CHOOSE_KEY;
  }

  // The game after an ending or a game over: a look at its opening, a key no
  // scene takes, then 'q'.
  int secondGameKey() {
    ++secondGameKeys;
    if (secondGameKeys == 3) {
      return 'Z';
    }
    if (secondGameKeys < 5) {
      return NEXT_KEY;
    }
    finished = true;
    return QUIT_KEY;
  }

  int bossKey(const BossBattle *boss) {
    // Once, at the start: Run is refused, and the turn stays.
    if (!triedRun) {
      if (boss->getSelection() == kCommandRun) {
        triedRun = true;
      }
      return keyForRow(boss->getSelection(), kCommandRun);
    }
    const Player *party = objectsOf<Player>()[0];
    return keyForRow(boss->getSelection(), winningCommand(party, boss->getTurn()));
  }

  int battleKey(const Battle *battle) {
    const Player *party = objectsOf<Player>()[0];
    if (plan.losing) {
      if (battle->getSelection() != kCommandAttack) {
        return keyForRow(battle->getSelection(), kCommandAttack);
      }
      // Left and right in turn before each attack: the target changes.
      sideways = !sideways;
      if (sideways) {
        return battle->getTurn() % 2 == 0 ? KEYCODE_LEFT : KEYCODE_RIGHT;
      }
      return CHOOSE_KEY;
    }
    const int command = party->getLevel() < plan.fightBelowLevel
                            ? winningCommand(party, battle->getTurn())
                            : kCommandRun;
    return keyForRow(battle->getSelection(), command);
  }

  int fieldKey(const Player *party) {
    const int x = party->getPosition().getX();
    const int y = party->getPosition().getY();
    if (party->getLevel() < plan.fightBelowLevel || party->getEncounters() < plan.encountersFirst) {
      direction = x >= kTurnAround ? -1 : x <= 0 ? 1 : direction;
      return direction > 0 ? KEYCODE_RIGHT : KEYCODE_LEFT;
    }
    if (x < kGoalX) {
      return KEYCODE_RIGHT;
    }
    return y > kGoalY ? KEYCODE_UP : KEYCODE_DOWN;
  }

  Plan plan;
  bool sawInstructions = false;
  bool triedRun = false;
  bool sideways = false;
  bool finished = false;
  int starts = 0;
  int secondGameKeys = 0;
  int direction = 1;
};

// ---------------------------------------------------------------- recordings

std::string recordingPath(const std::string &name) {
  return std::string(WILDJOG_RECORDINGS) + name + ".txt";
}

constexpr int kMostFrames = 20000;

std::vector<Frame> record(const Plan &plan) {
  Game game(plan.seed);
  Pilot pilot(plan);
  std::vector<Frame> frames;
  std::string scenes = sceneList();
  while (!pilot.done() && static_cast<int>(frames.size()) < kMostFrames) {
    Frame frame = game.press(pilot.nextKey());
    if (frame.scenes == scenes) {
      frame.screen.clear();
    }
    scenes = frame.scenes;
    frames.push_back(frame);
  }
  EXPECT_TRUE(pilot.done()) << plan.name << ": the pilot never finished";
  return frames;
}

// A frame per block: "frame N key K screen HASH", its log lines as "log ...",
// and where the scenes changed the scenes ("scenes ...") and its screen as rows "|".
void write(const std::string &path, const std::vector<Frame> &frames) {
  std::ofstream out(path);
  int n = 0;
  for (const Frame &f : frames) {
    out << "frame " << ++n << " key " << f.key << " screen " << f.hash << "\n";
    for (const std::string &line : f.log) {
      out << "log " << line << "\n";
    }
    if (!f.screen.empty()) {
      out << "scenes " << f.scenes << "\n";
    }
    std::istringstream rows(f.screen);
    std::string row;
    while (std::getline(rows, row)) {
      out << "|" << row << "\n";
    }
  }
  ASSERT_TRUE(out.good()) << path;
}

std::vector<Frame> read(const std::string &path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<Frame> frames;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("frame ", 0) == 0) {
      std::istringstream words(line);
      std::string word;
      std::string number;
      Frame f;
      words >> word >> number >> word >> f.key >> word >> f.hash;
      frames.push_back(f);
    } else if (!frames.empty() && line.rfind("log ", 0) == 0) {
      frames.back().log.push_back(line.substr(4));
    } else if (!frames.empty() && line.rfind("scenes ", 0) == 0) {
      frames.back().scenes = line.substr(7);
    } else if (!frames.empty() && line.rfind('|', 0) == 0) {
      frames.back().screen += line.substr(1) + "\n";
    }
  }
  return frames;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) {
    text += line + "\n";
  }
  return text;
}

// Replays the recording's keys; stops at the first frame that differs and
// shows it beside the last whole screen recorded before it.
void replay(const Plan &plan) {
  const std::vector<Frame> recorded = read(recordingPath(plan.name));
  ASSERT_FALSE(recorded.empty()) << plan.name << ": no recording";
  Game game(plan.seed);
  std::string lastScreen;
  int lastScreenFrame = 0;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const Frame &want = recorded[i];
    const Frame got = game.press(keyNamed(want.key));
    const std::string where =
        std::string(plan.name) + ", frame " + std::to_string(i + 1) + " (key " + want.key + ")";
    if (!want.screen.empty()) {
      lastScreen = want.screen;
      lastScreenFrame = static_cast<int>(i + 1);
      ASSERT_EQ(got.scenes, want.scenes) << where;
      ASSERT_EQ(got.screen, want.screen) << where;
    }
    ASSERT_EQ(joined(got.log), joined(want.log)) << where << ": the log";
    ASSERT_EQ(got.hash, want.hash)
        << where << ": the screen is\n"
        << got.screen << "the last screen recorded, at frame " << lastScreenFrame << ", was\n"
        << lastScreen;
  }
}

// A won game: the instructions first, every battle won up to level 6 and its
// remark, then run from the rest past the twenty-first battle, the boss
// beaten, the ending, the title, a new game quit.
constexpr Plan kWonGame = {"won-game", 11, true, 6, false, 21};
// A lost game: the party falls in its first battle; the game-over screen, the
// title, a new game quit.
constexpr Plan kLostGame = {"lost-game", 22, false, 99, true, 0};
// A game run through: every battle run from, the goal at level 1 after three,
// the boss's game over, the title, a new game quit.
constexpr Plan kRunAwayGame = {"run-away-game", 33, false, 1, false, 3};

class RecordedGamesTest : public SceneTest {
 protected:
  static void check(const Plan &plan) {
    if (std::getenv("WILDJOG_RECORD_GAMES") != nullptr) {
      write(recordingPath(plan.name), record(plan));
      reset();
    }
    replay(plan);
  }
};

TEST_F(RecordedGamesTest, AWonGameReplaysAsRecorded) { check(kWonGame); }

TEST_F(RecordedGamesTest, ALostGameReplaysAsRecorded) { check(kLostGame); }

TEST_F(RecordedGamesTest, AGameRunThroughReplaysAsRecorded) { check(kRunAwayGame); }

}  // namespace

// Battles and the game over as a player sees them. Encounters are random
// until the first battle seeds the generator with 10; from then on every roll
// follows from the keys, and the test works out the rolls with the same
// generator to know the numbers the screen must show.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "Model.h"
#include "Pictures.h"
#include "Play.h"
#include "Scenes.h"

namespace e2e {
namespace {

// The rolls the game will take: the process-wide generator from seed 10.
class Rolls {
 public:
  Rolls() { std::srand(10); }
  int next(int modulo) { return std::rand() % modulo; }
  // Walker steps up to and including the one whose roll starts an encounter.
  int stepsToEncounter() {
    int steps = 1;
    while (next(100) >= 20) {
      ++steps;
    }
    return steps;
  }
};

const char *const kNames[4] = {"Brant", "Corin", "Maelis", "Tamsin"};
const char *const kSpells[4] = {"Strike", "Rejuvenate", "Eruption", "Heal"};
const int kMaxHP[4] = {100, 150, 75, 75};
const int kMaxMP[4] = {0, 0, 50, 50};
const int kDEF[4] = {10, 20, 5, 5};

const char *const kFirstBattle = R"(
--------------------------------------------------------------------------------
Monsters Appear
--------------------------------------------------------------------------------



                  |
                  V


               (.) (.)                       (.) (.)
                \\_//                         \\_//
                / O \                         / O \
               /_____\                       /_____\

--------------------------------------------------------------------------------
Brant   |      Brant          Corin          Maelis         Tamsin
--------       HP: 100/100    HP: 150/150    HP: 75/75      HP: 75/75
 -> Attack     MP: 0/0        MP: 0/0        MP: 50/50      MP: 50/50
    Strike
    Run


--------------------------------------------------------------------------------)";

// Rows 15 to 23 of a level-1 battle: the command box and the party's status.
std::string commandAndStatus(int turn, int selection, const int hp[4], const int mp[4]) {
  std::vector<std::string> rows(9, std::string(kColumns, ' '));
  auto put = [&](int x, int y, const std::string &text) {
    rows[y - 15].replace(x, text.size(), text);
  };
  put(0, 15, std::string(kColumns, '-'));
  put(0, 17, std::string(8, '-'));
  put(8, 16, "|");
  put(0, 16, kNames[turn]);
  put(0, 18, "    Attack");
  put(0, 19, std::string("    ") + kSpells[turn]);
  put(0, 20, "    Run");
  put(0, 18 + selection, " ->");
  put(0, 23, std::string(kColumns, '-'));
  for (int i = 0; i < 4; ++i) {
    put(15 + 15 * i, 16, kNames[i]);
    put(15 + 15 * i, 17, "HP: " + std::to_string(hp[i]) + "/" + std::to_string(kMaxHP[i]));
    put(15 + 15 * i, 18, "MP: " + std::to_string(mp[i]) + "/" + std::to_string(kMaxMP[i]));
  }
  std::string picture;
  for (const std::string &r : rows) {
    picture += "\n" + r;
  }
  return picture;
}

std::string messageRows(const std::string &message) {
  return "\n" + std::string(kColumns, '-') + "\n" + message + "\n" + std::string(kColumns, '-');
}

class Battles : public E2E {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(startNewGame(game));
    ASSERT_TRUE(walkUntilEncounter(game));
    std::vector<std::string> lines;
    ASSERT_TRUE(finishConversation(game, &lines));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Brant: Why can't we move?", "Corin: Random encounter!"}));
    ASSERT_TRUE(game.waitForScreen(kFirstBattle));
  }

  bool inBattle() { return sceneOf(game.screen()) == Scene::Battle; }
};

TEST_F(Battles, ArrowsMoveTheSelectionAndTheTargetWithoutUsingTheTurn) {
  struct Case {
    const char *key;
    int selection;
    int target;
  };
  const Case cases[] = {
      {"Down", 1, 0},  {"Down", 2, 0},  {"Down", 0, 0},  // Down from Run wraps to Attack
      {"Up", 2, 0},    {"Up", 1, 0},    {"Up", 0, 0},    // Up from Attack wraps to Run
      {"Right", 0, 1}, {"Right", 0, 0},                  // the other monster, both ways round
      {"Left", 0, 1},  {"Left", 0, 0},
  };
  const int hp[4] = {100, 150, 75, 75};
  const int mp[4] = {0, 0, 50, 50};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    game.step(c.key);
    ASSERT_TRUE(game.waitForRows(15, commandAndStatus(0, c.selection, hp, mp)));
    ASSERT_TRUE(game.waitForRows(0, messageRows("Monsters Appear")));
    const Screen s = game.screen();
    EXPECT_EQ(s.at(18, 6), c.target == 0 ? '|' : ' ') << s.picture();
    EXPECT_EQ(s.at(18, 7), c.target == 0 ? 'V' : ' ') << s.picture();
    EXPECT_EQ(s.at(48, 6), c.target == 1 ? '|' : ' ') << s.picture();
    EXPECT_EQ(s.at(48, 7), c.target == 1 ? 'V' : ' ') << s.picture();
  }
  // Upper-case letters and the keys of other scenes do nothing here; the
  // Down after them shows they were read.
  game.type("ZXxa ");
  game.press({"Enter", "Escape"});
  game.press("Down");
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(0, 1, hp, mp)));
  ASSERT_TRUE(game.waitForRows(0, messageRows("Monsters Appear")));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Battles, FirstRoundFollowsTheRolls) {
  Rolls rolls;
  int hp[4] = {100, 150, 75, 75};
  int mp[4] = {0, 0, 50, 50};

  // Brant attacks the left monster.
  const int brant = 20 + rolls.next(5) - 7;
  game.step("z");
  ASSERT_TRUE(game.waitForRows(
      0, messageRows("Slailangle 1 was hit for " + std::to_string(brant) + " damage")));
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(1, 0, hp, mp)));

  // Corin has no MP: refused, and it is still his turn.
  game.step("Down");
  game.step("z");
  ASSERT_TRUE(game.waitForRows(0, messageRows("Not Enough MP")));
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(1, 1, hp, mp)));

  // Corin attacks the right monster.
  const int corin = std::max(0, 10 + rolls.next(5) - 7);
  game.step("Up");
  game.step("Right");
  game.step("z");
  ASSERT_TRUE(game.waitForRows(
      0, messageRows("Slailangle 2 was hit for " + std::to_string(corin) + " damage")));
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(2, 0, hp, mp)));

  // Maelis's Eruption hits both for the same amount and costs 10 MP.
  const int eruption = 2 * 5 + rolls.next(5);
  game.step("Down");
  game.step("z");
  mp[2] -= 10;
  ASSERT_TRUE(game.waitForRows(
      0, messageRows("Both Slailangles were hit for " + std::to_string(eruption) + " damage")));
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(3, 1, hp, mp)));

  // Tamsin heals a party at full health (nothing changes but her MP), then
  // both monsters strike in the same key press; the second one's hit stays.
  mp[3] -= 10;
  std::string last;
  for (int monster = 0; monster < 2; ++monster) {
    const int victim = rolls.next(4);
    const int damage = std::max(0, 30 + rolls.next(5) - kDEF[victim]);
    hp[victim] = std::max(0, hp[victim] - damage);
    last = std::string(kNames[victim]) + " was hit for " + std::to_string(damage) + " damage";
  }
  game.step("z");
  ASSERT_TRUE(game.waitForRows(0, messageRows(last)));
  ASSERT_TRUE(game.waitForRows(15, commandAndStatus(0, 1, hp, mp)));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Battles, RunningCountsAsAnEncounterWithoutExperience) {
  // Running takes no roll, so the walk after it rolls from seed 10 again.
  const int stepsToNext = Rolls().stepsToEncounter();

  game.step("Up");
  game.step("z");
  std::vector<std::string> lines;
  ASSERT_TRUE(finishConversation(game, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Brant: So, we can move again right?",
                                             "Maelis: Of course we can ****ing move again."}));
  ASSERT_TRUE(game.waitForRows(1, "\n Level 1\n XP: 0/10"));

  // The second encounter: one line, then straight into the battle.
  int steps = 0;
  ASSERT_TRUE(walkUntilEncounter(game, &steps));
  EXPECT_EQ(steps, stepsToNext) << "steps to the second encounter";
  ASSERT_TRUE(game.waitForRows(15, conversationRows("Brant: Oh no, not again.")));
  game.step("x");
  ASSERT_TRUE(game.waitForRows(0, messageRows("Monsters Appear")));

  game.step("Up");
  game.step("z");
  lines.clear();
  ASSERT_TRUE(finishConversation(game, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Brant: I think I'm getting kind of used to these."}));
  ASSERT_TRUE(game.waitForRows(1, "\n Level 1\n XP: 0/10"));

  // From the third on, an encounter is a battle at once.
  steps = 0;
  ASSERT_TRUE(walkUntilEncounter(game, &steps));
  EXPECT_EQ(steps, stepsToNext) << "steps to the third encounter";
  ASSERT_TRUE(game.waitForRows(0, messageRows("Monsters Appear")));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Battles, VictoryGivesALevelAndThePostBattleConversation) {
  // Every key's effect checked against the rules, down to the last hit point.
  PartyModel party;
  Scene after = Scene::Unknown;
  ASSERT_TRUE(fightChecked(game, winningMove, &party, &after));
  ASSERT_EQ(after, Scene::Dialogue) << game.screen().picture();
  std::vector<std::string> lines;
  ASSERT_TRUE(finishConversation(game, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Brant: So, we can move again right?",
                                             "Maelis: Of course we can ****ing move again."}));
  ASSERT_TRUE(game.waitForRows(1, "\n Level 2\n XP: 0/20"));

  // The level-up restored everyone, with the new maxima, as the next battle shows.
  ASSERT_TRUE(walkUntilEncounter(game));
  ASSERT_TRUE(finishConversation(game));  // "Oh no, not again."
  ASSERT_TRUE(game.waitForRows(16, R"(
Brant   |      Brant          Corin          Maelis         Tamsin
--------       HP: 110/110    HP: 160/160    HP: 85/85      HP: 85/85
 -> Attack     MP: 10/10      MP: 10/10      MP: 60/60      MP: 60/60)"));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Battles, WalkerMayLeaveTheScreenAndComeBack) {
  // After an escape every roll is known: each step, seen or not, takes one.
  PartyModel party;
  Scene after = Scene::Unknown;
  ASSERT_TRUE(fightChecked(
      game,
      [](const BattleView &) {
        return Choice{kRun, -1};
      },
      &party, &after));
  ASSERT_TRUE(finishConversation(game));
  FieldView start = readField(game.screen());
  ASSERT_TRUE(start.valid);
  int x = start.x;
  int y = start.y;
  // Off the left edge, back, off the bottom edge and back, running from
  // whatever comes on the way.
  struct Leg {
    const char *key;
    int dx, dy, steps;
  };
  const Leg legs[] = {{"Left", -1, 0, x + 3},
                      {"Right", 1, 0, 3},
                      {"Down", 0, 1, kRows - y + 2},
                      {"Up", 0, -1, kRows - y + 2}};
  for (const Leg &leg : legs) {
    for (int i = 0; i < leg.steps; ++i) {
      const Screen s = game.step(leg.key);
      x += leg.dx;
      y += leg.dy;
      const bool encounter = encounterRoll();
      ASSERT_EQ(sceneOf(s) != Scene::Field, encounter)
          << "step " << leg.key << " to (" << x << "," << y << ")\n"
          << s.picture();
      if (encounter) {
        ASSERT_TRUE(finishConversation(game));  // a conversation comes first at some counts
        ASSERT_TRUE(fightChecked(
            game,
            [](const BattleView &) {
              return Choice{kRun, -1};
            },
            &party, &after));
        ASSERT_TRUE(finishConversation(game));
      }
      const FieldView f = readField(game.screen());
      ASSERT_TRUE(f.valid) << game.screen().picture();
      const bool visible = x >= 0 && x < kColumns && y >= 0 && y < kRows;
      EXPECT_EQ(f.x, visible ? x : -1) << "(" << x << "," << y << ")\n" << game.screen().picture();
      EXPECT_EQ(f.y, visible ? y : -1);
    }
  }
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, start.y);
  ASSERT_TRUE(game.quitCleanly());
}

class GameOver : public Battles, public ::testing::WithParamInterface<char> {};

TEST_P(GameOver, PartyWipeShowsTheGameOverScreen) {
  PartyModel party;
  Scene after = Scene::Unknown;
  ASSERT_TRUE(fightChecked(game, losingMove, &party, &after));
  ASSERT_EQ(after, Scene::GameOver) << game.screen().picture();
  ASSERT_TRUE(game.waitForScreen(kGameOver));

  // Only 'x' and 'q' count here; the last key shows that the others were read.
  game.type("XQZz ");
  game.press({"Up", "Down", "Left", "Right", "Enter"});
  const char last = GetParam();
  if (last == 'q') {
    ASSERT_TRUE(game.quitCleanly());
    return;
  }
  game.type("x");
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return sceneOf(s) == Scene::TitlePage; },
                           "the title page"));
  // A new game starts from scratch.
  game.type("z");
  ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
  game.type("xxxxxxx");
  ASSERT_TRUE(game.waitForScreen(kNewField));
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(LastKey, GameOver, ::testing::Values('x', 'q'),
                         [](const ::testing::TestParamInfo<char> &instance) {
                           return instance.param == 'x' ? std::string("BackToTheTitle")
                                                        : std::string("Quit");
                         });

}  // namespace
}  // namespace e2e

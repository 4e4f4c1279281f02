// The whole game, played from the screen: walk toward the flag winning
// battles until the party is strong enough, run from the rest, step onto the
// goal, beat the boss, watch the ending and land on the title screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "Model.h"
#include "Pictures.h"
#include "Play.h"
#include "Scenes.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

// The conversations around the battles, by the number of battles ended before.
const std::map<int, Lines> kBeforeBattle = {
    {0, {"Brant: Why can't we move?", "Corin: Random encounter!"}},
    {1, {"Brant: Oh no, not again."}},
    {10,
     {"Brant: Oh my God, I'm so sick of these random encounters. This is so not fair.",
      "Maelis: Life's not ****ing fair.",
      "Corin: It's okay, we'll be way over leveled for our fight at the flagpole."}},
    {20, {"Brant: Aww, c'mon."}},
};
const std::map<int, Lines> kAfterBattle = {
    {0, {"Brant: So, we can move again right?", "Maelis: Of course we can ****ing move again."}},
    {1, {"Brant: I think I'm getting kind of used to these."}},
    {20,
     {"Brant: Enough is enough.",
      "Maelis: I've had enough of these mother ****ing random encounters",
      "Maelis: on this mother ****ing field."}},
};
const Lines kRival = {
    "Varek: So, you actually decided to show up.",
    "Brant: I wouldn't miss an opportunity to kick your ass.",
    "Varek: I'm afraid you won't have that chance.",
    "Varek: Come forth, my creature of Darkness.",
};
const char *const kOverLevelled = "Brant: Yeah, we're definetly over leveled.";
const Lines kEnding = {"Narrator: And then they kicked his ass.", "Narrator: The End."};

// The boss as it first appears, with the party at level 4 and full health.
const char *const kBossAppears = R"(
--------------------------------------------------------------------------------
Creature of Darkness partially emerges from the shadows
--------------------------------------------------------------------------------







                              (.) (.)
                                 V
                                / \
                                \_/

--------------------------------------------------------------------------------
Brant   |      Brant          Corin          Maelis         Tamsin
--------       HP: 130/130    HP: 180/180    HP: 105/105    HP: 105/105
 -> Attack     MP: 30/30      MP: 30/30      MP: 80/80      MP: 80/80
    Strike
    Run


--------------------------------------------------------------------------------)";

const char *const kBossFullForm = R"(
                              |\~~~/|
                              (.) (.)
                              \  V  /
                              / / \ \
                              \ \_/ /
                                | |)";

constexpr int kGoalX = 74;
constexpr int kGoalY = 14;
constexpr int kLevelForTheBoss = 4;

struct Step {
  int dx = 0;
  int dy = 0;
};

class Playthrough : public E2E {
 public:  // routes and tactics read the state of the walk
  // Chooses the next step on the field.
  using Route = std::function<Step(const Playthrough &)>;
  // Chooses a battle's commands; the default wins while the party is below
  // the boss's level and runs once it has it.
  using Tactics = std::function<Choice(const Playthrough &, const BattleView &)>;

  static Choice standardTactics(const Playthrough &p, const BattleView &view) {
    return p.party.level >= kLevelForTheBoss ? Choice{kRun, -1} : winningMove(view);
  }

  // One battle from its first screen to the scene after it.
  void battle() {
    Scene after = Scene::Unknown;
    const Policy policy = [this](const BattleView &view) { return tactics(*this, view); };
    const int levelBefore = party.level;
    const int xpBefore = party.xp;
    ASSERT_TRUE(fightChecked(game, policy, &party, &after));
    rollsKnown = true;  // the battle seeded the generator
    ASSERT_NE(after, Scene::GameOver) << "the party was wiped out in battle " << encounters + 1;
    if (party.level != levelBefore || party.xp != xpBefore) {
      ++victories;
    } else {
      ++escapes;
    }
    // The conversation after it, if this count has one, and the remark of
    // a party that has just reached level 6.
    Lines lines;
    const Screen first = game.screen();
    if (party.level == 6 && levelBefore == 5) {
      // The remark keeps the field hidden, and the walker where it is
      // (checked once the remark is over).
      for (const char *key : {"Left", "Up", "Right", "Right", "Down"}) {
        game.step(key);
      }
    }
    ASSERT_TRUE(finishConversation(game, &lines));
    const auto found = kAfterBattle.find(encounters);
    Lines expected = found == kAfterBattle.end() ? Lines{} : found->second;
    if (party.level == 6 && levelBefore == 5) {
      ++levelSixRemarks;
      levelSixScreen = first;
      expected.insert(expected.begin(), kOverLevelled);
    }
    EXPECT_EQ(lines, expected) << "after battle " << encounters + 1;
    ++encounters;
    const Screen s = game.screen();
    ASSERT_EQ(sceneOf(s), Scene::Field) << s.picture();
    const FieldView now = readField(s);
    EXPECT_EQ(now.level, party.level) << s.picture();
    EXPECT_EQ(now.xp, party.xp) << s.picture();
    EXPECT_EQ(now.xpNeeded, party.xpNeeded) << s.picture();
  }

  // What a step brought: the field again, an encounter, or the goal.
  void afterStep(const Screen &s, Step step, bool *atGoal) {
    const Scene scene = sceneOf(s);
    if (scene == Scene::Field) {
      return;
    }
    Lines lines;
    if (scene == Scene::Dialogue) {
      ASSERT_TRUE(finishConversation(game, &lines));
    }
    const Scene next = sceneOf(game.screen());
    if (next == Scene::BossBattle) {
      EXPECT_EQ(lines, kRival);
      *atGoal = true;
      return;
    }
    ASSERT_EQ(next, Scene::Battle) << game.screen().picture();
    const auto expected = kBeforeBattle.find(encounters);
    EXPECT_EQ(lines, expected == kBeforeBattle.end() ? Lines{} : expected->second)
        << "before battle " << encounters + 1;
    const FieldView before = field;
    field.x += step.dx;  // where the encounter found the walker
    field.y += step.dy;
    battle();
    if (HasFatalFailure()) {
      return;
    }
    field = readField(game.screen());
    // The step was taken, and the walker is still where the encounter found it.
    EXPECT_EQ(field.x, before.x + step.dx);
    EXPECT_EQ(field.y, before.y + step.dy);
  }

  // From a new game to the boss's first screen.
  void walkToTheBoss() {
    ASSERT_TRUE(game.start());
    if (fromInstructions) {
      game.type("x");
      ASSERT_TRUE(game.waitFor([](const Screen &s) { return sceneOf(s) == Scene::Instructions; },
                               "the instructions page"));
    }
    ASSERT_TRUE(startNewGame(game));
    field = readField(game.screen());
    ASSERT_TRUE(field.valid);
    bool atGoal = false;
    for (int steps = 0; !atGoal && !(stop && stop(*this)); ++steps) {
      ASSERT_LT(steps, 5000) << "still walking\n" << game.screen().picture();
      const Step step = route(*this);
      const std::string key = step.dx > 0   ? "Right"
                              : step.dx < 0 ? "Left"
                              : step.dy < 0 ? "Up"
                                            : "Down";
      const Screen s = game.step(key);
      const bool onGoal = field.x + step.dx == kGoalX && field.y + step.dy == kGoalY;
      if (rollsKnown && !onGoal) {
        const bool encounter = encounterRoll();
        ASSERT_EQ(sceneOf(s) != Scene::Field, encounter)
            << "step " << steps << " from (" << field.x << "," << field.y << ") " << key
            << (encounter ? ": the roll starts an encounter\n" : ": the roll starts none\n")
            << s.picture();
      }
      if (sceneOf(s) == Scene::Field) {
        field = readField(s);
        continue;
      }
      afterStep(s, step, &atGoal);
      if (HasFatalFailure()) {
        return;
      }
    }
  }

  // Back and forth along the bottom row until the party has the level for
  // the boss, then straight to the goal.
  static Step standardRoute(const Playthrough &p) {
    if (p.party.level < kLevelForTheBoss) {
      return Step{p.field.x >= 60 ? -1 : p.field.x <= 0 ? 1 : p.direction(), 0};
    }
    if (p.field.x < kGoalX) {
      return Step{1, 0};
    }
    // After 20 battles the boss's defeat brings a second conversation, which
    // has a test of its own: wait below the goal for one more encounter.
    if (p.encounters == 20 && p.field.y <= kGoalY + 2) {
      return Step{0, p.field.y == kGoalY + 1 ? 1 : -1};
    }
    return Step{0, p.field.y > kGoalY ? -1 : 1};
  }
  int direction() const { return lastDirection; }

  Route route = [this](const Playthrough &p) {
    const Step step = standardRoute(p);
    lastDirection = step.dx != 0 ? step.dx : lastDirection;
    return step;
  };
  Tactics tactics = standardTactics;
  std::function<bool(const Playthrough &)> stop;  // ends the walk early
  bool fromInstructions = false;                  // start the game from the instructions page
  int levelSixRemarks = 0;
  Screen levelSixScreen;  // as the remark came up
  FieldView field;
  PartyModel party;
  bool rollsKnown = false;  // from the first battle on, the walker's rolls are the model's
  int encounters = 0;
  int victories = 0;
  int escapes = 0;
  int lastDirection = 1;
};

TEST_F(Playthrough, FromTheTitleScreenToTheEnding) {
  const auto begin = std::chrono::steady_clock::now();
  // Fight along the bottom row until the party has the level for the boss,
  // then head for the goal, running from whatever comes. The game starts from
  // the instructions page; the title screen after the ending opens on the title.
  fromInstructions = true;
  walkToTheBoss();
  if (HasFatalFailure()) {
    return;
  }
  std::printf("[ boss    ] at level %d after %d victories and %d escapes\n", field.level, victories,
              escapes);

  ASSERT_TRUE(game.waitForScreen(kBossAppears));
  // Run is refused and the arrows sideways do nothing; the turn stays Brant's.
  BattleModel boss(&party, true);
  for (const char *key : {"Up", "z", "z", "Left", "Right"}) {
    boss.key(key);
    game.step(key);
  }
  ASSERT_TRUE(game.waitForRows(0, "\n" + std::string(kColumns, '-') +
                                      "\n"
                                      "You can't run from a trainer battle!\n" +
                                      std::string(kColumns, '-')));
  ASSERT_TRUE(game.waitForRows(16, R"(
Brant   |      Brant          Corin          Maelis         Tamsin
--------       HP: 130/130    HP: 180/180    HP: 105/105    HP: 105/105
    Attack     MP: 30/30      MP: 30/30      MP: 80/80      MP: 80/80
    Strike
 -> Run)"));
  // The boss fight, every key checked against the rules; the picture and the
  // message at the change of form are watched on the way.
  bool phaseMessage = false;
  bool fullForm = false;
  const Policy watching = [&](const BattleView &view) {
    const Screen now = game.screen();
    phaseMessage = phaseMessage || view.message == "This isn't even my final form!";
    if (now.text(30, 9, 7) == "|\\~~~/|") {
      fullForm = true;
      EXPECT_TRUE(game.waitForRows(9, kBossFullForm, 1000));
    }
    return winningMove(view);
  };
  Scene after = Scene::Unknown;
  ASSERT_TRUE(fightChecked(game, watching, boss, &after));
  ASSERT_EQ(after, Scene::Dialogue);
  EXPECT_TRUE(phaseMessage) << "the boss never spoke of its final form";
  EXPECT_TRUE(fullForm) << "the boss never showed its full form";

  Lines lines;
  ASSERT_TRUE(finishConversation(game, &lines));
  ASSERT_GE(lines.size(), kEnding.size()) << game.screen().picture();
  EXPECT_EQ(Lines(lines.end() - kEnding.size(), lines.end()), kEnding);
  ASSERT_TRUE(game.waitFor([](const Screen &t) { return sceneOf(t) == Scene::TitlePage; },
                           "the title page after the ending"));

  // And the game can be played again, from the starting values.
  game.type("z");
  ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
  game.type("xxxxxxx");
  ASSERT_TRUE(game.waitForScreen(kNewField));
  ASSERT_TRUE(game.quitCleanly());

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("[ played  ] %d keys in %.1f s (%d battles)\n", game.keysSent(), seconds, encounters);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The walker's rolls from here to the goal, where the last step rolls none.
int rollsToTheGoal(const FieldView &f) {
  return std::abs(kGoalX - f.x) + std::abs(kGoalY - f.y) - 1;
}

TEST_F(Playthrough, BossBeatenAtTheTwentiethEncounterEndsBothConversations) {
  // The boss's defeat is an end of battle like any other: at an encounter
  // count of 20 the party starts its own conversation beside the closing one,
  // and the closing one deletes the party while the other still runs.
  route = [](const Playthrough &p) {
    const FieldView &f = p.field;
    if (f.x < kGoalX) {
      return Step{1, 0};
    }
    if (p.party.level < kLevelForTheBoss) {  // win the levels below the goal
      return Step{0, f.y > 17 ? -1 : 1};
    }
    if (p.encounters == 20 || f.y > 16) {
      return Step{0, -1};
    }
    return Step{0, f.y == 16 ? -1 : 1};  // wait at (74,15) and (74,16), off the goal
  };
  tactics = [](const Playthrough &p, const BattleView &view) {
    if (p.party.level < kLevelForTheBoss) {
      return winningMove(view);
    }
    // The battle that makes 20: end it only when the walk to the goal will
    // meet no encounter, drawing rolls with attacks until then.
    if (p.encounters == 19) {
      for (int ahead = 1; ahead <= rollsToTheGoal(p.field); ++ahead) {
        if (peekRoll(ahead) % 100 < 20) {
          return Choice{kAttack, -1};
        }
      }
    }
    return Choice{kRun, -1};
  };
  walkToTheBoss();
  if (HasFatalFailure()) {
    return;
  }
  ASSERT_EQ(encounters, 20) << "battles ended before the boss";

  Scene after = Scene::Unknown;
  ASSERT_TRUE(fightChecked(game, winningMove, &party, &after));
  ASSERT_EQ(after, Scene::Dialogue);

  // Both conversations draw; the closing one, made second, is drawn on top.
  const std::string enough = "Maelis: I've had enough of these mother ****ing random encounters";
  const std::string theEnd = "Narrator: The End.";
  ASSERT_TRUE(game.waitForRows(15, conversationRows("Narrator: And then they kicked his ass.")));
  game.step("x");
  ASSERT_TRUE(game.waitForRows(15, conversationRows(theEnd + enough.substr(theEnd.size()))));
  // The closing conversation's end: the title screen, and the party gone.
  // Whether the party's own conversation ends with it or runs on over the
  // title screen is the game's choice; either way nothing may use the party.
  Screen s = game.step("x");
  const bool onTop = sceneOf(s) == Scene::Dialogue || s.row(15) == std::string(kColumns, '-');
  if (onTop) {
    EXPECT_EQ(dialogueLine(s).substr(0, 8), "Maelis: ") << s.picture();
    s = game.step("x");
  }
  ASSERT_TRUE(sceneOf(s) == Scene::TitlePage || sceneOf(s) == Scene::Instructions) << s.picture();
  std::printf("[ ending  ] the party's conversation %s the closing one\n",
              onTop ? "outlasted" : "ended with");
  game.type("z");
  ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(Playthrough, ThirtyOneVictoriesReachLevelSixWithItsRemark) {
  // Every battle fought and won, with the conversations at 10 and 20 on the
  // way; the level-6 remark comes from inside the battle that is being won.
  route = [this](const Playthrough &p) {
    const int x = p.field.x;
    lastDirection = x >= 60 ? -1 : x <= 0 ? 1 : lastDirection;
    return Step{lastDirection, 0};
  };
  tactics = [](const Playthrough &, const BattleView &view) { return winningMove(view); };
  stop = [](const Playthrough &p) { return p.party.level >= 6; };
  walkToTheBoss();
  if (HasFatalFailure()) {
    return;
  }
  EXPECT_EQ(victories, 31);
  EXPECT_EQ(levelSixRemarks, 1);
  std::printf("[ level 6 ] after %d battles; as the remark came up:\n%s", encounters,
              levelSixScreen.picture().c_str());
  ASSERT_TRUE(game.waitForRows(1, "\n Level 6\n XP: 0/320"));
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace e2e

#include "BossBattle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "EventKeyboard.h"
#include "Keys.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

const std::string kDashes(testterm::kColumns, '-');

// What the boss battle alone does: one opponent, its defence, its two forms, no
// running away, the closing conversation. What every battle does is in
// BothBattlesTest.cpp, what each key does in SceneKeysTest.cpp.
class BossBattleTest : public BattleSceneTest<BossBattle> {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    party->setEncounters(7);  // no conversation follows this battle's end
  }

  // Brant's spell row, with MP to cast it.
  void readyStrike(int atk) {
    party->setATK(0, atk);
    party->setMaxMP(0, 10);
    party->setMP(0, 10);
    press(KEYCODE_DOWN);
  }
};

// ---------------------------------------------------------------- hitting the boss

TEST_F(BossBattleTest, AttackIsStoppedByTheBossDefence) {
  struct Case {
    int atk;
    int r5;
    int damage;
  };
  const Case cases[] = {{20, 4, 4}, {20, 0, 0}, {15, 4, 0}, {0, 0, 0}, {30, 2, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE("ATK " + std::to_string(c.atk) + " roll " + std::to_string(c.r5));
    restartBattle();
    party->setATK(0, c.atk);
    arrangeRolls({{5, c.r5}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(),
              "Creature of Darkness of was hit for " + std::to_string(c.damage) + " damage");
    EXPECT_EQ(battle->getBossHP(), 1000 - c.damage);
    EXPECT_EQ(battle->getTurn(), 1);
  }
}

TEST_F(BossBattleTest, StrikeAndEruptionIgnoreTheDefence) {
  struct Case {
    const char *spell;
    int atk;
    int r5;
    int damage;
  };
  const Case cases[] = {{"Strike", 20, 1, 41}, {"Eruption", 5, 3, 13}, {"Eruption", 0, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spell);
    restartBattle();
    party->setSpell(0, c.spell);
    readyStrike(c.atk);
    arrangeRolls({{5, c.r5}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(),
              "Creature of Darkness was hit for " + std::to_string(c.damage) + " damage");
    EXPECT_EQ(battle->getBossHP(), 1000 - c.damage);
    EXPECT_EQ(party->getMP(0), 0);
    EXPECT_EQ(battle->getTurn(), 1);
  }
}

TEST_F(BossBattleTest, TheFinalFormIsAnnouncedWhenTheHPFallsBelow500FromAbove) {
  struct Case {
    int before;
    int after;  // a Strike of 40 + r5
    bool announced;
  };
  const Case cases[] = {
      {541, 500, false},  // landing on 500 is not below it
      {542, 500, false}, {541, 499, true},
      {501, 460, true},  {500, 460, false},  // not from above 500
      {499, 458, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
    restartBattle();
    battle->setBossHP(c.before);
    readyStrike(20);
    arrangeRolls({{5, c.before - c.after - 40}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getBossHP(), c.after);
    EXPECT_EQ(battle->getMessage(), c.announced
                                        ? "This isn't even my final form!"
                                        : "Creature of Darkness was hit for " +
                                              std::to_string(c.before - c.after) + " damage");
  }
}

TEST_F(BossBattleTest, TheFinalFormIsAnnouncedOnlyOnce) {
  battle->setBossHP(510);
  arrangeRolls({{5, 0}});
  party->setATK(0, 40);
  press(CHOOSE_KEY);  // 40 + 0 - 20 = 20: 510 to 490
  EXPECT_EQ(battle->getMessage(), "This isn't even my final form!");
  press(CHOOSE_KEY);  // Corin: 10 + r5 - 20, nothing
  press(CHOOSE_KEY);
  press(CHOOSE_KEY);
  for (int i = 0; i < 3; ++i) {
    press(CHOOSE_KEY);  // Brant again, and every hit after
    EXPECT_NE(battle->getMessage(), "This isn't even my final form!");
    press(CHOOSE_KEY);
    press(CHOOSE_KEY);
    press(CHOOSE_KEY);
  }
}

// ---------------------------------------------------------------- Run, the boss's turn

TEST_F(BossBattleTest, RunOnlySaysYouCannot) {
  watchEndBattle();
  press(KEYCODE_UP);
  for (int i = 0; i < 3; ++i) {
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), "You can't run from a trainer battle!");
    EXPECT_EQ(battle->getTurn(), 0);
    EXPECT_EQ(battle->getSelection(), 2);
  }
  WorldManager::getInstance()->update();
  EXPECT_TRUE(inWorld(battle->getId()));
  EXPECT_EQ(endLog.count, 0);
  EXPECT_EQ(party->getMode(), MODE_BATTLE);
  EXPECT_EQ(party->getEncounters(), 7);
}

TEST_F(BossBattleTest, TheBossActsOnceAfterTheLastLivingMember) {
  struct Case {
    const char *name;
    std::vector<int> dead;
    int presses;              // 'z' before the one that ends the round
    std::vector<Roll> rolls;  // the last member's r5, the boss's r4 and, on a hit, r5
    const char *message;
    int victim;
    int victimHP;
    int bossHP = 1000;
    int brantDEF = 10;
  };
  const Case cases[] = {
      {"after Tamsin", {}, 3, {{5, 0}, {4, 1}, {5, 3}}, "Corin was hit for 33 damage", 1, 150 - 33},
      {"after Brant alone",
       {1, 2, 3},
       0,
       {{5, 0}, {4, 0}, {5, 2}},
       "Brant was hit for 42 damage",
       0,
       100 - 42},
      {"a dead pick",
       {1, 2, 3},
       0,
       {{5, 4}, {4, 3}},
       "Creature of Darkness of was hit for 4 damage",
       0,
       100},
      {"after Maelis, Tamsin dead",
       {3},
       2,
       {{5, 0}, {4, 2}, {5, 0}},
       "Maelis was hit for 45 damage",
       2,
       75 - 45},
      {"left at 1 HP, the boss still acts",  // Brant: 20 + 4 - 20
       {1, 2, 3},
       0,
       {{5, 4}, {4, 0}, {5, 2}},
       "Brant was hit for 42 damage",
       0,
       100 - 42,
       5},
      {"a hit below the defence is 0",
       {1, 2, 3},
       0,
       {{5, 0}, {4, 0}, {5, 3}},
       "Brant was hit for 0 damage",
       0,
       100,
       1000,
       60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < PARTY_SIZE; ++i) {
      party->setHP(i, party->getMaxHP(i));
    }
    party->setDEF(0, c.brantDEF);
    restartBattle();
    battle->setBossHP(c.bossHP);
    killMembers(c.dead);
    for (int i = 0; i < c.presses; ++i) {
      press(CHOOSE_KEY);
    }
    arrangeRolls(c.rolls);
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), c.message);
    EXPECT_EQ(party->getHP(c.victim), c.victimHP);
    EXPECT_EQ(battle->getTurn(), 0);
    EXPECT_GT(battle->getBossHP(), 0);
    EXPECT_TRUE(conversations().empty()) << "no victory";
    WorldManager::getInstance()->update();
    ASSERT_TRUE(inWorld(battle->getId())) << "the fight goes on";
  }
}

// ---------------------------------------------------------------- the end of the fight

TEST_F(BossBattleTest, VictoryGivesXPThenTellsTheWorldThenOpensTheClosingConversation) {
  party->xpGain(10);        // level 2: 0 of 20, Brant's ATK 25
  party->setEncounters(0);  // the party answers the broadcast with a conversation of its own
  watchEndBattle();
  battle->setBossHP(51);
  readyStrike(25);
  arrangeRolls({{5, 1}});
  press(CHOOSE_KEY);

  EXPECT_EQ(endLog.count, 1);
  EXPECT_EQ(endLog.xpSeen, 10) << "experience comes before the broadcast";
  EXPECT_EQ(party->getXP(), 10);
  EXPECT_EQ(party->getLevel(), 2);
  EXPECT_EQ(endLog.conversationsSeen, std::vector<int>{11})
      << "the party has answered; the closing conversation is not there yet";
  EXPECT_EQ(conversations(), (std::vector<int>{11, 39}));
  EXPECT_EQ(party->getEncounters(), 1);
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE);

  const int id = battle->getId();
  WorldManager::getInstance()->update();
  EXPECT_FALSE(inWorld(id));
  EXPECT_TRUE(inWorld(party->getId()));
  EXPECT_EQ(countOfType("Lose"), 0);
}

// The team's playthrough: every member casts when it has the MP and attacks
// otherwise. At full health that beats the boss from level 4 on; at level 3
// it does not, so the party has to gather experience first.
TEST_F(BossBattleTest, CastingWhenAffordableBeatsTheBossFromLevelFourOn) {
  struct Case {
    int level;
    bool wins;
  };
  const Case cases[] = {{3, false}, {4, true}, {5, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    testterm::clearWorld();
    party = new Player;
    keepOnly(party);
    for (int gains = 0; party->getLevel() < c.level; ++gains) {
      ASSERT_LT(gains, c.level) << "a gain of what is needed did not raise the level";
      party->xpGain(party->getXPNeeded());
    }
    keepOnly(party);  // the level-ups' remarks, if any
    party->setMode(MODE_BATTLE);
    party->setEncounters(7);
    endLog = EndBattleLog();
    watchEndBattle();
    battle = new BossBattle(party);
    int keys = 0;
    while (endLog.count == 0 && countOfType("Lose") == 0 && keys < 1000) {
      const int wanted = party->getMP(battle->getTurn()) >= 10 ? 1 : 0;
      // Bounded: a battle that stopped taking keys must fail, not hang.
      for (int tries = 0; battle->getSelection() != wanted; ++tries) {
        ASSERT_LT(tries, 2) << "the selection does not follow the arrows";
        press(wanted > battle->getSelection() ? KEYCODE_DOWN : KEYCODE_UP);
        ++keys;
      }
      press(CHOOSE_KEY);
      ++keys;
    }
    EXPECT_EQ(endLog.count, c.wins ? 1 : 0);
    EXPECT_EQ(countOfType("Lose"), c.wins ? 0 : 1);
    EXPECT_LT(keys, 1000);
  }
}

// ---------------------------------------------------------------- the screen

TEST_F(BossBattleTest, TheOpeningScreenShowsThePartialForm) {
  testterm::drawWorld();
  EXPECT_EQ(screenRows(0, 23),
            picture({
                kDashes,
                "Creature of Darkness partially emerges from the shadows",
                kDashes,
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                R"(                              (.) (.))",
                R"(                                 V)",
                R"(                                / \)",
                R"(                                \_/)",
                "",
                kDashes,
                "Brant   |      Brant          Corin          Maelis         Tamsin",
                "--------       HP: 100/100    HP: 150/150    HP: 75/75      HP: 75/75",
                " -> Attack     MP: 0/0        MP: 0/0        MP: 50/50      MP: 50/50",
                "    Strike",
                "    Run",
                "",
                "",
                kDashes,
            }));
}

TEST_F(BossBattleTest, ThePictureFollowsTheBossHP) {
  const std::vector<std::string> partial = {
      "",
      R"(                              (.) (.))",
      R"(                                 V)",
      R"(                                / \)",
      R"(                                \_/)",
      "",
  };
  const std::vector<std::string> full = {
      R"(                              |\~~~/|)", R"(                              (.) (.))",
      R"(                              \  V  /)", R"(                              / / \ \)",
      R"(                              \ \_/ /)", R"(                                | |)",
  };
  const std::vector<std::string> none(6, "");
  struct Case {
    int hp;
    const std::vector<std::string> *rows;  // rows 9 to 14
  };
  const Case cases[] = {{1000, &partial}, {501, &partial}, {500, &full},
                        {1, &full},       {0, &none},      {-30, &none}};
  for (const Case &c : cases) {
    SCOPED_TRACE("HP " + std::to_string(c.hp));
    battle->setBossHP(c.hp);
    testterm::drawWorld();
    EXPECT_EQ(screenRows(9, 14), picture(*c.rows));
    EXPECT_EQ(trimmed(testterm::row(18)).substr(0, 10), " -> Attack");
  }
}

TEST_F(BossBattleTest, TheScreenFollowsTheTurnAndTheSelection) {
  press(CHOOSE_KEY);  // Brant's Attack
  press(KEYCODE_DOWN);
  party->setHP(0, 0);
  testterm::drawWorld();
  EXPECT_EQ(screenRows(15, 23),
            picture({
                kDashes,
                "Corin   |      Brant          Corin          Maelis         Tamsin",
                "--------       HP: 0/100      HP: 150/150    HP: 75/75      HP: 75/75",
                "    Attack     MP: 0/0        MP: 0/0        MP: 50/50      MP: 50/50",
                " -> Rejuvenate",
                "    Run",
                "",
                "",
                kDashes,
            }));
  for (int y = 0; y < testterm::kRows; ++y) {
    for (int x = 0; x < testterm::kColumns; ++x) {
      if (testterm::charAt(x, y) != ' ') {
        SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
        ASSERT_EQ(testterm::colourAt(x, y), 7);
      }
    }
  }
}

}  // namespace

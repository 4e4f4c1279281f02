#include "Battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// The random battle's own rules: two monsters and a target, their turns, the
// end of the fight. What every battle does is in BothBattlesTest.cpp, what
// each key does in SceneKeysTest.cpp.
class BattleTest : public BattleSceneTest<Battle> {};

// ---------------------------------------------------------------- Attack

TEST_F(BattleTest, AttackDealsAtkPlusRollMinusDefenceAndNeverLess0) {
  struct Case {
    int atk;
    int r5;
    int target;
    int damage;
    const char *message;
  };
  const Case cases[] = {
      {20, 0, 0, 13, "Slailangle 1 was hit for 13 damage"},
      {20, 4, 1, 17, "Slailangle 2 was hit for 17 damage"},
      {5, 2, 0, 0, "Slailangle 1 was hit for 0 damage"},  // exactly the defence
      {5, 1, 1, 0, "Slailangle 2 was hit for 0 damage"},  // below it
      {0, 0, 0, 0, "Slailangle 1 was hit for 0 damage"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    restartBattle();
    party->setATK(0, c.atk);
    if (c.target == 1) {
      press(KEYCODE_RIGHT);
    }
    arrangeRolls({{5, c.r5}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), c.message);
    EXPECT_EQ(battle->getMonsterHP(c.target), 175 - c.damage);
    EXPECT_EQ(battle->getMonsterHP(1 - c.target), 175);
    EXPECT_EQ(battle->getTurn(), 1);
  }
}

TEST_F(BattleTest, KillingTheTargetMovesTheTargetToTheOtherMonster) {
  battle->setMonsterHP(0, 13);
  arrangeRolls({{5, 0}});  // 20 + 0 - 7 = 13
  press(CHOOSE_KEY);
  EXPECT_EQ(battle->getMonsterHP(0), 0);
  EXPECT_EQ(battle->getTarget(), 1);
  WorldManager::getInstance()->update();
  EXPECT_TRUE(inWorld(battle->getId())) << "one monster left: the fight goes on";
}

// ---------------------------------------------------------------- the monsters' turns

// Brant alone is standing, so his Attack ends the round and both monsters
// act in the same key press: a pick of members 1 to 3 hits nobody.
TEST_F(BattleTest, MonstersActInTheKeyPressThatEndsTheRound) {
  struct Case {
    const char *name;
    int brantDEF;
    int monster1HP;
    std::vector<Roll> rolls;  // Brant's r5, then each monster's r4 and, on a hit, r5
    const char *message;
    int brantHP;
  };
  const Case cases[] = {
      {"both hit: the second message stays",
       10,
       175,
       {{5, 0}, {4, 0}, {5, 2}, {4, 0}, {5, 4}},
       "Brant was hit for 24 damage",
       100 - 22 - 24},
      {"the second picks a dead member",
       10,
       175,
       {{5, 0}, {4, 0}, {5, 1}, {4, 2}},
       "Brant was hit for 21 damage",
       79},
      {"both pick dead members",
       10,
       175,
       {{5, 3}, {4, 1}, {4, 3}},
       "Slailangle 1 was hit for 16 damage",
       100},
      {"a hit below the defence is 0",
       40,
       175,
       {{5, 0}, {4, 0}, {5, 4}, {4, 0}, {5, 0}},
       "Brant was hit for 0 damage",
       100},
      {"a dead monster is skipped",
       10,
       0,
       {{5, 0}, {4, 0}, {5, 3}},
       "Brant was hit for 23 damage",
       77},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    party->setHP(0, 100);
    party->setDEF(0, c.brantDEF);
    restartBattle();
    killMembers({1, 2, 3});
    battle->setMonsterHP(1, c.monster1HP);
    arrangeRolls(c.rolls);
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), c.message);
    EXPECT_EQ(party->getHP(0), c.brantHP);
    EXPECT_EQ(battle->getTurn(), 0);
    EXPECT_EQ(battle->getMonsterHP(0), 175 - (20 + c.rolls[0].value - 7));
  }
}

TEST_F(BattleTest, MonstersActAfterMemberThreeOnly) {
  for (int member = 0; member < 3; ++member) {
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getTurn(), member + 1);
  }
  for (int i = 0; i < PARTY_SIZE; ++i) {
    EXPECT_EQ(party->getHP(i), party->getMaxHP(i)) << "no monster has acted yet";
  }
  // Tamsin attacks, then monster 0 hits Corin and monster 1 hits Maelis.
  arrangeRolls({{5, 0}, {4, 1}, {5, 0}, {4, 2}, {5, 0}});
  press(CHOOSE_KEY);
  EXPECT_EQ(battle->getMessage(), "Maelis was hit for 25 damage");
  EXPECT_EQ(party->getHP(1), 150 - 10);
  EXPECT_EQ(party->getHP(2), 75 - 25);
  EXPECT_EQ(battle->getTurn(), 0);
}

// ---------------------------------------------------------------- spells

TEST_F(BattleTest, StrikeIgnoresDefenceAndFollowsTheLiving) {
  struct Case {
    const char *message;
    int target;
    int targetHP;
    int r5;
    int targetAfter;
  };
  const Case cases[] = {
      {"Slailangle 1 was hit for 43 damage", 0, 175, 3, 0},  // 2 x 20 + 3
      {"Slailangle 2 was hit for 40 damage", 1, 175, 0, 1},
      {"Slailangle 1 was hit for 40 damage", 0, 40, 0, 1},  // killed: on to the other
      {"Slailangle 2 was hit for 40 damage", 1, 41, 0, 1},  // one HP left
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    restartBattle();
    party->setMaxMP(0, 20);
    party->setMP(0, 20);
    if (c.target == 1) {
      press(KEYCODE_RIGHT);
    }
    battle->setMonsterHP(c.target, c.targetHP);
    press(KEYCODE_DOWN);
    arrangeRolls({{5, c.r5}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), c.message);
    EXPECT_EQ(battle->getMonsterHP(c.target), c.targetHP - 40 - c.r5);
    EXPECT_EQ(battle->getMonsterHP(1 - c.target), 175);
    EXPECT_EQ(battle->getTarget(), c.targetAfter);
  }
}

TEST_F(BattleTest, EruptionHitsBothMonstersTheDeadOnesToo) {
  struct Case {
    const char *name;
    int startTarget;
    int hp0;
    int hp1;
    int targetAfter;
    bool won;
  };
  // Maelis: 2 x 5 + r5 2 = 12, one roll for both.
  const Case cases[] = {
      {"both alive", 0, 175, 175, 0, false},
      {"monster 2 already dead", 0, 175, -5, 0, false},
      {"the target dies", 0, 12, 175, 1, false},
      {"the other one dies", 1, 12, 175, 1, false},
      {"the target dies, the other was dead", 1, 175, 3, 0, false},
      {"both die", 0, 10, -5, 1, true},
  };
  watchEndBattle();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    endLog = EndBattleLog();
    party->setHP(0, 100);
    party->setMP(2, 50);
    restartBattle();
    press(CHOOSE_KEY);  // Brant
    press(CHOOSE_KEY);  // Corin
    for (int i = 0; i < c.startTarget; ++i) {
      press(KEYCODE_RIGHT);
    }
    battle->setMonsterHP(0, c.hp0);
    battle->setMonsterHP(1, c.hp1);
    press(KEYCODE_DOWN);
    arrangeRolls({{5, 2}});
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), "Both Slailangles were hit for 12 damage");
    EXPECT_EQ(battle->getMonsterHP(0), c.hp0 - 12);
    EXPECT_EQ(battle->getMonsterHP(1), c.hp1 - 12);
    EXPECT_EQ(battle->getTarget(), c.targetAfter);
    EXPECT_EQ(endLog.count, c.won ? 1 : 0);
    if (!c.won) {  // a victory's level-up refills it
      EXPECT_EQ(party->getMP(2), 40);
    }
  }
}

// ---------------------------------------------------------------- target

TEST_F(BattleTest, TargetMovesOnlyToALivingMonster) {
  struct Case {
    const char *name;
    int start;
    int hp0;
    int hp1;
    int direction;
    int expected;
  };
  const Case cases[] = {
      {"both alive, right from 1", 0, 175, 175, 1, 1},
      {"both alive, left from 1", 0, 175, 175, -1, 1},
      {"both alive, right from 2", 1, 175, 175, 1, 0},
      {"both alive, left from 2", 1, 175, 175, -1, 0},
      {"1 dead, right", 1, 0, 175, 1, 1},
      {"1 dead, left", 1, 0, 175, -1, 1},
      {"2 dead, right", 0, 175, -4, 1, 0},
      {"2 dead, left", 0, 175, -4, -1, 0},
      {"1 dead under the marker, right", 0, 0, 175, 1, 1},
      {"1 dead under the marker, left", 0, 0, 175, -1, 1},
      {"both dead, right from 1", 0, 0, 0, 1, 1},
      {"both dead, left from 1", 0, 0, 0, -1, 0},
      {"both dead, right from 2", 1, 0, 0, 1, 1},
      {"both dead, left from 2", 1, 0, 0, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    restartBattle();
    if (c.start == 1) {
      press(KEYCODE_RIGHT);
    }
    battle->setMonsterHP(0, c.hp0);
    battle->setMonsterHP(1, c.hp1);
    press(c.direction > 0 ? KEYCODE_RIGHT : KEYCODE_LEFT);
    EXPECT_EQ(battle->getTarget(), c.expected);
    EXPECT_EQ(battle->getTurn(), 0) << "choosing a target costs no turn";
  }
}

// ---------------------------------------------------------------- the end of a battle

TEST_F(BattleTest, VictoryGivesTenXPOnceThenTellsTheWorldAndEnds) {
  party->xpGain(10);  // level 2: 0 of 20, so a second gain would show; Brant's ATK 25
  party->setEncounters(5);
  watchEndBattle();
  killMembers({1, 2, 3});  // the monsters would act next, were they alive
  battle->setMonsterHP(1, -3);
  battle->setMonsterHP(0, 18);
  arrangeRolls({{5, 0}});
  press(CHOOSE_KEY);

  EXPECT_EQ(endLog.count, 1);
  EXPECT_EQ(endLog.xpSeen, 10) << "experience comes before the broadcast";
  EXPECT_EQ(party->getXP(), 10);
  EXPECT_EQ(party->getLevel(), 2);
  EXPECT_EQ(party->getMode(), MODE_FIELD);
  EXPECT_EQ(party->getEncounters(), 6);
  EXPECT_EQ(battle->getMessage(), "Slailangle 1 was hit for 18 damage");
  EXPECT_EQ(battle->getTurn(), 0);

  const int id = battle->getId();
  EXPECT_TRUE(inWorld(id)) << "marked, not yet deleted";
  WorldManager::getInstance()->update();
  EXPECT_FALSE(inWorld(id));
  EXPECT_TRUE(inWorld(party->getId()));
}

TEST_F(BattleTest, RunEndsTheBattleWithoutExperience) {
  party->setEncounters(5);
  watchEndBattle();
  press(KEYCODE_UP);
  press(CHOOSE_KEY);
  EXPECT_EQ(endLog.count, 1);
  EXPECT_EQ(party->getXP(), 0);
  EXPECT_EQ(party->getLevel(), 1);
  EXPECT_EQ(party->getEncounters(), 6);
  EXPECT_EQ(party->getMode(), MODE_FIELD);
  EXPECT_EQ(battle->getMonsterHP(0), 175);

  const int id = battle->getId();
  WorldManager::getInstance()->update();
  EXPECT_FALSE(inWorld(id));
  EXPECT_TRUE(inWorld(party->getId()));
}

// 1 HP is alive: hits that leave the last of the party at 1 HP are no wipe.
TEST_F(BattleTest, HitsLeavingTheLastMembersAtOneHPAreNoGameOver) {
  struct Case {
    const char *name;
    std::vector<int> dead;
    std::vector<int> hp;  // of the living, in order, before the round
    int def;              // every member's defence; 0: as it stands
    std::vector<Roll> rolls;
    int keys;  // 'z's: one round
  };
  const Case cases[] = {
      // Brant attacks; monster 0 hits him for 20; monster 1 picks a dead member.
      {"Brant alone, hit down to 1", {1, 2, 3}, {21}, 0, {{5, 0}, {4, 0}, {5, 0}, {4, 1}}, 1},
      // Each member attacks; the monsters' hits do nothing.
      {"everyone at 1 HP", {}, {1, 1, 1, 1}, 100, {}, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    restartBattle();
    battle->setMonsterHP(0, 100000);
    battle->setMonsterHP(1, 100000);
    std::vector<int> living;
    for (int i = 0; i < PARTY_SIZE; ++i) {
      if (c.def != 0) {
        party->setDEF(i, c.def);
      }
      party->setHP(i, party->getMaxHP(i));
      if (std::find(c.dead.begin(), c.dead.end(), i) == c.dead.end()) {
        living.push_back(i);
      }
    }
    killMembers(c.dead);
    for (size_t k = 0; k < living.size(); ++k) {
      party->setHP(living[k], c.hp[k]);
    }
    arrangeRolls(c.rolls);
    for (int k = 0; k < c.keys; ++k) {
      press(CHOOSE_KEY);
    }
    for (const int i : living) {
      EXPECT_EQ(party->getHP(i), 1) << "member " << i;
    }
    EXPECT_EQ(battle->getTurn(), living.front()) << "the next round begins";
    // Stops here, before the update that would delete the party the next case needs.
    ASSERT_EQ(countOfType("Lose"), 0) << "no game over";
    const int battleId = battle->getId();
    WorldManager::getInstance()->update();
    EXPECT_TRUE(inWorld(battleId));
    EXPECT_TRUE(inWorld(party->getId()));
  }
}

// The policy of the team's playthrough: every member casts when it has the
// MP and attacks otherwise. A fresh party must win its first fight with it.
TEST_F(BattleTest, CastingWhenAffordableWinsTheFirstBattleAtLevelOne) {
  watchEndBattle();
  const int id = battle->getId();
  int keys = 0;
  while (endLog.count == 0 && keys < 500) {
    const int wanted = party->getMP(battle->getTurn()) >= 10 ? 1 : 0;
    // Bounded: a battle that stopped taking keys must fail, not hang.
    for (int tries = 0; battle->getSelection() != wanted; ++tries) {
      ASSERT_LT(tries, 2) << "the selection does not follow the arrows";
      press(wanted > battle->getSelection() ? KEYCODE_DOWN : KEYCODE_UP);
      ++keys;
    }
    press(CHOOSE_KEY);
    ++keys;
    ASSERT_EQ(countOfType("Lose"), 0) << "the party fell after " << keys << " keys";
  }
  EXPECT_EQ(endLog.count, 1);
  EXPECT_EQ(party->getLevel(), 2);
  WorldManager::getInstance()->update();
  EXPECT_FALSE(inWorld(id));
}

// ---------------------------------------------------------------- the screen

TEST_F(BattleTest, TheOpeningScreen) {
  testterm::drawWorld();
  EXPECT_EQ(screen(), picture({
                          kDashes,
                          "Monsters Appear",
                          kDashes,
                          "",
                          "",
                          "",
                          "                  |",
                          "                  V",
                          "",
                          "",
                          R"(               (.) (.)                       (.) (.))",
                          R"(                \\_//                         \\_//)",
                          R"(                / O \                         / O \)",
                          R"(               /_____\                       /_____\)",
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

TEST_F(BattleTest, TheScreenFollowsTheFight) {
  party->setHP(2, 0);
  battle->setMonsterHP(0, 16);
  arrangeRolls({{5, 3}});
  press(CHOOSE_KEY);  // Brant kills monster 1; the marker moves to monster 2
  press(KEYCODE_DOWN);
  press(KEYCODE_DOWN);
  testterm::drawWorld();
  EXPECT_EQ(screen(), picture({
                          kDashes,
                          "Slailangle 1 was hit for 16 damage",
                          kDashes,
                          "",
                          "",
                          "",
                          "                                                |",
                          "                                                V",
                          "",
                          "",
                          R"(                                             (.) (.))",
                          R"(                                              \\_//)",
                          R"(                                              / O \)",
                          R"(                                             /_____\)",
                          "",
                          kDashes,
                          "Corin   |      Brant          Corin          Maelis         Tamsin",
                          "--------       HP: 100/100    HP: 150/150    HP: 0/75       HP: 75/75",
                          "    Attack     MP: 0/0        MP: 0/0        MP: 50/50      MP: 50/50",
                          "    Rejuvenate",
                          " -> Run",
                          "",
                          "",
                          kDashes,
                      }));
}

}  // namespace

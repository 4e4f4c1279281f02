#include "Battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EventKeyboard.h"
#include "EventStep.h"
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

class BattleTest : public BattleSceneTest<Battle> {};

// ---------------------------------------------------------------- construction

TEST_F(BattleTest, StartsWithFreshMonstersAndTheGeneratorAtSeedTen) {
  std::srand(4321);
  restartBattle();
  const int next = std::rand();
  std::srand(10);
  EXPECT_EQ(next, std::rand()) << "the fixed seed must be the last seeding of the constructor";

  EXPECT_EQ(battle->getMessage(), "Monsters Appear");
  EXPECT_EQ(battle->getMonsterHP(0), 175);
  EXPECT_EQ(battle->getMonsterHP(1), 175);
  EXPECT_EQ(battle->getSelection(), 0);
  EXPECT_EQ(battle->getTurn(), 0);
  EXPECT_EQ(battle->getTarget(), 0);
  EXPECT_EQ(party->getMode(), MODE_BATTLE);
}

TEST_F(BattleTest, HandlesKeyboardEventsOnly) {
  EventStep step;
  EXPECT_EQ(battle->eventHandler(&step), 0);
  EXPECT_EQ(keyToScene(battle, 'a'), 1);
  EXPECT_EQ(battle->getMessage(), "Monsters Appear");
}

// ---------------------------------------------------------------- keys

TEST_F(BattleTest, UpAndDownMoveTheSelectionAndWrapAround) {
  struct Case {
    int start;
    int key;
    int expected;
  };
  const Case cases[] = {
      {0, KEYCODE_UP, 2},   {1, KEYCODE_UP, 0},   {2, KEYCODE_UP, 1},
      {0, KEYCODE_DOWN, 1}, {1, KEYCODE_DOWN, 2}, {2, KEYCODE_DOWN, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", key " + std::to_string(c.key));
    restartBattle();
    for (int i = 0; i < c.start; ++i) {
      press(KEYCODE_DOWN);
    }
    press(c.key);
    EXPECT_EQ(battle->getSelection(), c.expected);
    EXPECT_EQ(battle->getTurn(), 0);
  }
}

TEST_F(BattleTest, OtherKeysChangeNothing) {
  const int keys[] = {'Z', 'X', 'Q', QUIT_KEY, NEXT_KEY, 'a', ' ', '\n', 27};
  for (const int key : keys) {
    SCOPED_TRACE("key " + std::to_string(key));
    press(key);
    EXPECT_EQ(battle->getMessage(), "Monsters Appear");
    EXPECT_EQ(battle->getSelection(), 0);
    EXPECT_EQ(battle->getTurn(), 0);
    EXPECT_EQ(battle->getTarget(), 0);
    EXPECT_EQ(battle->getMonsterHP(0), 175);
    EXPECT_EQ(battle->getMonsterHP(1), 175);
  }
}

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

TEST_F(BattleTest, TurnPassesToTheNextLivingMember) {
  struct Case {
    const char *name;
    std::vector<int> dead;
    std::vector<int> turns;         // whose turn it is after each 'z'
    std::vector<int> atOneHP = {};  // alive with 1 HP
  };
  const Case cases[] = {
      {"all alive", {}, {1, 2, 3, 0, 1}},
      {"member 0 dead still has the first turn", {0}, {1, 2, 3, 1, 2}},
      {"member 1 dead", {1}, {2, 3, 0, 2, 3}},
      {"member 3 dead", {3}, {1, 2, 0, 1, 2}},
      {"only member 0", {1, 2, 3}, {0, 0, 0, 0}},
      {"only member 3", {0, 1, 2}, {3, 3, 3}},
      {"member 3 at 1 HP", {}, {1, 2, 3, 0, 1}, {3}},
      {"members 1 and 2 left, 2 at 1 HP", {0, 3}, {1, 2, 1, 2}, {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < PARTY_SIZE; ++i) {
      party->setHP(i, party->getMaxHP(i));
      party->setDEF(i, 100);  // the monsters' hits do nothing
    }
    restartBattle();
    battle->setMonsterHP(0, 100000);
    battle->setMonsterHP(1, 100000);
    killMembers(c.dead);
    for (const int i : c.atOneHP) {
      party->setHP(i, 1);
    }
    EXPECT_EQ(battle->getTurn(), 0);
    for (const int expected : c.turns) {
      press(CHOOSE_KEY);
      EXPECT_EQ(battle->getTurn(), expected);
    }
    EXPECT_EQ(countOfType("Lose"), 0) << "1 HP is alive";
  }
}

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

TEST_F(BattleTest, TheSpellRowNeedsTenMP) {
  struct Case {
    int mp;
    int maxMP;
    bool refused;
  };
  const Case cases[] = {{9, 50, true}, {10, 50, false}, {0, 0, true}, {50, 50, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE("MP " + std::to_string(c.mp) + "/" + std::to_string(c.maxMP));
    restartBattle();
    party->setSpell(0, "Heal");
    party->setMaxMP(0, c.maxMP);
    party->setMP(0, c.mp);
    press(KEYCODE_DOWN);
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getSelection(), 1);
    if (c.refused) {
      EXPECT_EQ(battle->getMessage(), "Not Enough MP");
      EXPECT_EQ(party->getMP(0), c.mp);
      EXPECT_EQ(battle->getTurn(), 0) << "a refused spell keeps the turn";
    } else {
      EXPECT_EQ(battle->getMessage(), "Tamsin healed the party!");
      EXPECT_EQ(party->getMP(0), c.mp - 10);
      EXPECT_EQ(battle->getTurn(), 1);
    }
  }
}

TEST_F(BattleTest, BrantWithNoMPIsAlwaysRefused) {
  press(KEYCODE_DOWN);
  for (int i = 0; i < 3; ++i) {
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), "Not Enough MP");
    EXPECT_EQ(battle->getTurn(), 0);
  }
}

TEST_F(BattleTest, EverySpellCostsTenMPEvenOneThatDoesNothing) {
  const char *const spells[] = {"Strike", "Rejuvenate", "Eruption", "Heal", "Fireball"};
  for (const char *spell : spells) {
    SCOPED_TRACE(spell);
    restartBattle();
    party->setSpell(0, spell);
    party->setMaxMP(0, 50);
    party->setMP(0, 50);
    press(KEYCODE_DOWN);
    press(CHOOSE_KEY);
    EXPECT_EQ(party->getMP(0), 40);
    EXPECT_EQ(battle->getTurn(), 1);
  }
  EXPECT_EQ(battle->getMessage(), "Monsters Appear") << "an unknown spell only costs its MP";
  EXPECT_EQ(battle->getMonsterHP(0), 175);
  EXPECT_EQ(battle->getMonsterHP(1), 175);
}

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

TEST_F(BattleTest, HealGivesEveryMemberTenUpToTheMaximumAndRevivesTheDead) {
  struct Case {
    int member;
    int hp;
    int after;
  };
  const Case cases[] = {{0, 0, 10}, {1, 145, 150}, {2, 75, 75}, {3, 30, 40}};
  party->setSpell(0, "Heal");  // cast by Brant: the message still names Tamsin
  party->setMaxMP(0, 10);
  party->setMP(0, 10);
  for (const Case &c : cases) {
    party->setHP(c.member, c.hp);
  }
  const std::string record = partyRecord(party);
  press(KEYCODE_DOWN);
  press(CHOOSE_KEY);
  EXPECT_EQ(battle->getMessage(), "Tamsin healed the party!");
  EXPECT_EQ(partyRecord(party), record) << "Heal writes hit points and nothing else";
  for (const Case &c : cases) {
    SCOPED_TRACE("member " + std::to_string(c.member));
    EXPECT_EQ(party->getHP(c.member), c.after);
  }
  EXPECT_EQ(battle->getTurn(), 1) << "a revived member is no longer skipped";
}

// A Rejuvenate that writes one past the MP array passes here; the sanitizer build catches it.
TEST_F(BattleTest, RejuvenateGivesTheOthersTenMPAndTheCasterNothingBack) {
  struct Member {
    int member;
    int maxMP;
    int mp;
    int hp;
    int after;
  };
  struct Case {
    const char *name;
    std::vector<Member> members;
  };
  const Case cases[] = {
      {"at level 1",
       {
           {0, 0, 0, 100, 0},     // no room at all
           {1, 30, 30, 150, 20},  // Corin, the caster
           {2, 50, 45, 75, 50},   // capped
           {3, 50, 20, 0, 30},    // dead, still given
       }},
      {"Brant has spent his after a level-up",
       {
           {0, 10, 0, 100, 10},  // the first member is given his too
           {1, 10, 10, 150, 0},
           {2, 60, 60, 75, 60},
           {3, 60, 0, 75, 10},
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    restartBattle();
    for (const Member &m : c.members) {
      party->setMaxMP(m.member, m.maxMP);
      party->setMP(m.member, m.mp);
    }
    press(CHOOSE_KEY);  // Brant attacks; Corin's turn
    for (const Member &m : c.members) {
      party->setHP(m.member, m.hp);
    }
    press(KEYCODE_DOWN);
    press(CHOOSE_KEY);
    EXPECT_EQ(battle->getMessage(), "Corin restored the party's MP!");
    for (const Member &m : c.members) {
      SCOPED_TRACE("member " + std::to_string(m.member));
      EXPECT_EQ(party->getMP(m.member), m.after);
    }
    EXPECT_EQ(battle->getTurn(), 2);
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

TEST_F(BattleTest, PartyWipeShowsTheGameOverScreenAndDeletesBattleAndParty) {
  watchEndBattle();
  killMembers({1, 2, 3});
  party->setHP(0, 5);
  // Brant attacks; monster 0 hits him; monster 1 then picks a dead member.
  arrangeRolls({{5, 0}, {4, 0}, {5, 0}, {4, 0}});
  press(CHOOSE_KEY);
  EXPECT_EQ(battle->getMessage(), "Brant was hit for 20 damage");
  EXPECT_EQ(party->getHP(0), 0);
  EXPECT_EQ(countOfType("Lose"), 1);
  EXPECT_EQ(endLog.count, 0);

  const int battleId = battle->getId();
  const int partyId = party->getId();
  WorldManager::getInstance()->update();
  party = nullptr;
  battle = nullptr;
  EXPECT_FALSE(inWorld(battleId));
  EXPECT_FALSE(inWorld(partyId));
  EXPECT_EQ(countOfType("Lose"), 1);
  EXPECT_EQ(endLog.count, 0);

  testterm::drawWorld();
  EXPECT_EQ(trimmed(testterm::row(0)), std::string(15, ' ') + std::string(36, '#'));
  EXPECT_EQ(trimmed(testterm::row(16)), "") << "neither the battle nor the party is drawn";
  EXPECT_EQ(trimmed(testterm::row(17)), "                       'X' to restart");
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

TEST_F(BattleTest, TheSameKeysGiveTheSameFight) {
  const int keys[] = {CHOOSE_KEY, CHOOSE_KEY,    KEYCODE_DOWN, CHOOSE_KEY,   CHOOSE_KEY,
                      KEYCODE_UP, KEYCODE_RIGHT, CHOOSE_KEY,   CHOOSE_KEY,   CHOOSE_KEY,
                      CHOOSE_KEY, KEYCODE_DOWN,  CHOOSE_KEY,   KEYCODE_DOWN, CHOOSE_KEY,
                      CHOOSE_KEY, CHOOSE_KEY,    CHOOSE_KEY};
  auto fight = [&]() {
    testterm::clearWorld();
    party = new Player;
    keepOnly(party);
    party->setMode(MODE_BATTLE);
    battle = new Battle(party);
    std::string trace;
    for (const int key : keys) {
      press(key);
      trace += battle->getMessage() + " |";
      for (int i = 0; i < PARTY_SIZE; ++i) {
        trace += " " + std::to_string(party->getHP(i)) + "/" + std::to_string(party->getMP(i));
      }
      trace += " | " + std::to_string(battle->getMonsterHP(0)) + " " +
               std::to_string(battle->getMonsterHP(1)) + "\n";
    }
    return trace;
  };
  const std::string first = fight();
  std::srand(777);
  std::rand();
  const std::string second = fight();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("was hit for"), std::string::npos);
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

TEST_F(BattleTest, TheCommandBoxIsTheMemberInTurns) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    party->setDEF(i, 100);  // the monsters hits do nothing
  }
  expectEveryMembersCommandBox([this] { press(CHOOSE_KEY); });
  EXPECT_EQ(battle->getTurn(), 0);
}

// The dashed rows are 100 cells long: a terminal wider than that shows their end.
TEST_F(BattleTest, TheDashedRowsAre100CellsLong) {
  const testterm::ScopedSize wide(120, testterm::kRows);
  testterm::drawWorld();
  for (const int y : {0, 2, 15, 23}) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y, 120), std::string(100, '-') + std::string(20, ' '));
  }
}

TEST_F(BattleTest, TheScreenIsWhiteAndTheNameCoversTheBar) {
  party->setName(0, "Bartholomew");
  press(KEYCODE_DOWN);
  testterm::drawWorld();
  EXPECT_EQ(trimmed(testterm::row(16)).substr(0, 15), "Bartholomew    ");
  EXPECT_EQ(trimmed(testterm::row(19)), " -> Strike");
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

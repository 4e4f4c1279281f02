// The rules the random battle and the boss battle share, run on both: each
// test here holds for every battle, whatever it fights. What only one of them
// does is in BattleTest.cpp or BossBattleTest.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "EventStep.h"
#include "Keys.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

// A party wipe: Brant alone standing, at this many HP, and the rolls of his
// Attack and of the hits that fell him.
struct Wipe {
  int brantHP;
  std::vector<Roll> rolls;
  const char *message;
};

// What tells the two battles apart in the rules they share: their opponents.
template <typename B>
struct Opponents;

template <>
struct Opponents<Battle> {
  static constexpr const char *kOpening = "Monsters Appear";
  static std::vector<int> full() { return {175, 175}; }
  static std::vector<int> hp(const Battle *battle) {
    return {battle->getMonsterHP(0), battle->getMonsterHP(1)};
  }
  static void setHP(Battle *battle, int hp) {
    battle->setMonsterHP(0, hp);
    battle->setMonsterHP(1, hp);
  }
  // Monster 0 hits him for 30 + 0 - 10; monster 1 then picks a dead member.
  static Wipe wipe() {
    return {5, {{5, 0}, {4, 0}, {5, 0}, {4, 0}}, "Brant was hit for 20 damage"};
  }
};

template <>
struct Opponents<BossBattle> {
  static constexpr const char *kOpening = "Creature of Darkness partially emerges from the shadows";
  static std::vector<int> full() { return {1000}; }
  static std::vector<int> hp(const BossBattle *battle) { return {battle->getBossHP()}; }
  static void setHP(BossBattle *battle, int hp) { battle->setBossHP(hp); }
  // The boss hits him for 50 + 0 - 10.
  static Wipe wipe() { return {40, {{5, 0}, {4, 0}, {5, 0}}, "Brant was hit for 40 damage"}; }
};

template <typename B>
class BothBattlesTest : public BattleSceneTest<B> {};

using BothBattles = testing::Types<Battle, BossBattle>;
TYPED_TEST_SUITE(BothBattlesTest, BothBattles);

// ---------------------------------------------------------------- construction

TYPED_TEST(BothBattlesTest, StartsFreshWithTheGeneratorAtSeedTen) {
  using Foes = Opponents<TypeParam>;
  std::srand(4321);
  this->restartBattle();
  const int next = std::rand();
  std::srand(10);
  EXPECT_EQ(next, std::rand()) << "the fixed seed must be the last seeding of the constructor";

  EXPECT_EQ(this->battle->getMessage(), Foes::kOpening);
  EXPECT_EQ(Foes::hp(this->battle), Foes::full());
  EXPECT_EQ(this->battle->getSelection(), 0);
  EXPECT_EQ(this->battle->getTurn(), 0);
  EXPECT_EQ(this->battle->getTarget(), 0);
  EXPECT_EQ(this->party->getMode(), MODE_BATTLE);
}

TYPED_TEST(BothBattlesTest, HandlesKeyboardEventsOnly) {
  EventStep step;
  EXPECT_EQ(this->battle->eventHandler(&step), 0);
  EXPECT_EQ(keyToScene(this->battle, 'a'), 1);
  EXPECT_EQ(this->battle->getMessage(), Opponents<TypeParam>::kOpening);
}

// ---------------------------------------------------------------- the command rows

TYPED_TEST(BothBattlesTest, UpAndDownMoveTheSelectionRoundLeftAndRightLeaveIt) {
  struct Case {
    int start;
    int key;
    int expected;
  };
  const Case cases[] = {
      {0, KEYCODE_UP, 2},   {1, KEYCODE_UP, 0},   {2, KEYCODE_UP, 1},   {0, KEYCODE_DOWN, 1},
      {1, KEYCODE_DOWN, 2}, {2, KEYCODE_DOWN, 0}, {1, KEYCODE_LEFT, 1}, {1, KEYCODE_RIGHT, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", key " + std::to_string(c.key));
    this->restartBattle();
    for (int i = 0; i < c.start; ++i) {
      this->press(KEYCODE_DOWN);
    }
    this->press(c.key);
    EXPECT_EQ(this->battle->getSelection(), c.expected);
    EXPECT_EQ(this->battle->getTurn(), 0);
  }
}

// ---------------------------------------------------------------- spells

TYPED_TEST(BothBattlesTest, TheSpellRowNeedsTenMP) {
  struct Case {
    int mp;
    int maxMP;
    bool refused;
  };
  const Case cases[] = {{9, 50, true}, {10, 50, false}, {0, 0, true}, {50, 50, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE("MP " + std::to_string(c.mp) + "/" + std::to_string(c.maxMP));
    this->restartBattle();
    this->party->setSpell(0, "Heal");
    this->party->setMaxMP(0, c.maxMP);
    this->party->setMP(0, c.mp);
    this->press(KEYCODE_DOWN);
    this->press(CHOOSE_KEY);
    EXPECT_EQ(this->battle->getSelection(), 1);
    if (c.refused) {
      EXPECT_EQ(this->battle->getMessage(), "Not Enough MP");
      EXPECT_EQ(this->party->getMP(0), c.mp);
      EXPECT_EQ(this->battle->getTurn(), 0) << "a refused spell keeps the turn";
    } else {
      EXPECT_EQ(this->battle->getMessage(), "Tamsin healed the party!");
      EXPECT_EQ(this->party->getMP(0), c.mp - 10);
      EXPECT_EQ(this->battle->getTurn(), 1);
    }
  }
}

TYPED_TEST(BothBattlesTest, BrantWithNoMPIsAlwaysRefused) {
  this->press(KEYCODE_DOWN);
  for (int i = 0; i < 3; ++i) {
    this->press(CHOOSE_KEY);
    EXPECT_EQ(this->battle->getMessage(), "Not Enough MP");
    EXPECT_EQ(this->battle->getTurn(), 0);
  }
}

TYPED_TEST(BothBattlesTest, EverySpellCostsTenMPEvenOneThatDoesNothing) {
  using Foes = Opponents<TypeParam>;
  const char *const spells[] = {"Strike", "Rejuvenate", "Eruption", "Heal", "Fireball"};
  for (const char *spell : spells) {
    SCOPED_TRACE(spell);
    this->restartBattle();
    this->party->setSpell(0, spell);
    this->party->setMaxMP(0, 50);
    this->party->setMP(0, 50);
    this->press(KEYCODE_DOWN);
    this->press(CHOOSE_KEY);
    EXPECT_EQ(this->party->getMP(0), 40);
    EXPECT_EQ(this->battle->getTurn(), 1);
  }
  EXPECT_EQ(this->battle->getMessage(), Foes::kOpening) << "an unknown spell only costs its MP";
  EXPECT_EQ(Foes::hp(this->battle), Foes::full());
}

TYPED_TEST(BothBattlesTest, HealGivesEveryMemberTenUpToTheMaximumAndRevivesTheDead) {
  using Foes = Opponents<TypeParam>;
  struct Member {
    int member;
    int hp;
    int after;
  };
  struct Case {
    const char *name;
    std::vector<Member> members;
  };
  const Case cases[] = {
      {"some hurt, one dead", {{0, 0, 10}, {1, 145, 150}, {2, 75, 75}, {3, 30, 40}}},
      {"only the last dead", {{0, 100, 100}, {1, 150, 150}, {2, 75, 75}, {3, 0, 10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    this->restartBattle();
    this->party->setSpell(0, "Heal");  // cast by Brant: the message still names Tamsin
    this->party->setMaxMP(0, 10);
    this->party->setMP(0, 10);
    for (const Member &m : c.members) {
      this->party->setHP(m.member, m.hp);
    }
    const std::string record = partyRecord(this->party);
    this->press(KEYCODE_DOWN);
    this->press(CHOOSE_KEY);
    EXPECT_EQ(this->battle->getMessage(), "Tamsin healed the party!");
    EXPECT_EQ(partyRecord(this->party), record) << "Heal writes hit points and nothing else";
    for (const Member &m : c.members) {
      SCOPED_TRACE("member " + std::to_string(m.member));
      EXPECT_EQ(this->party->getHP(m.member), m.after);
    }
    EXPECT_EQ(this->party->getMP(0), 0);
    EXPECT_EQ(Foes::hp(this->battle), Foes::full()) << "Heal hits no opponent";
    EXPECT_EQ(this->battle->getTurn(), 1) << "a revived member is no longer skipped";
  }
}

// A Rejuvenate that writes one past the MP array passes here; the sanitizer build catches it.
TYPED_TEST(BothBattlesTest, RejuvenateGivesTheOthersTenMPAndTheCasterNothingBack) {
  using Foes = Opponents<TypeParam>;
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
      {"Brant and Maelis have spent theirs",
       {
           {0, 10, 0, 100, 10},
           {1, 10, 10, 150, 0},
           {2, 50, 0, 75, 10},
           {3, 50, 50, 75, 50},
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    this->restartBattle();
    for (const Member &m : c.members) {
      this->party->setMaxMP(m.member, m.maxMP);
      this->party->setMP(m.member, m.mp);
    }
    this->press(CHOOSE_KEY);  // Brant attacks; Corin's turn
    for (const Member &m : c.members) {
      this->party->setHP(m.member, m.hp);
    }
    const std::vector<int> opponents = Foes::hp(this->battle);
    this->press(KEYCODE_DOWN);
    this->press(CHOOSE_KEY);
    EXPECT_EQ(this->battle->getMessage(), "Corin restored the party's MP!");
    for (const Member &m : c.members) {
      SCOPED_TRACE("member " + std::to_string(m.member));
      EXPECT_EQ(this->party->getMP(m.member), m.after);
    }
    EXPECT_EQ(Foes::hp(this->battle), opponents) << "Rejuvenate hits no opponent";
    EXPECT_EQ(this->battle->getTurn(), 2);
  }
}

// ---------------------------------------------------------------- turns

TYPED_TEST(BothBattlesTest, TurnPassesToTheNextLivingMemberButMemberZeroStartsAnyway) {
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
      {"members 0 and 2 dead", {0, 2}, {1, 3, 1, 3, 1}},
      {"members 0 and 2 dead, 3 at 1 HP", {0, 2}, {1, 3, 1, 3, 1}, {3}},
      {"members 0 and 2 dead, 1 at 1 HP", {0, 2}, {1, 3, 1, 3, 1}, {1}},
      {"only member 0", {1, 2, 3}, {0, 0, 0, 0}},
      {"only member 3", {0, 1, 2}, {3, 3, 3}},
      {"member 3 at 1 HP", {}, {1, 2, 3, 0, 1}, {3}},
      {"members 1 and 2 left, 2 at 1 HP", {0, 3}, {1, 2, 1, 2}, {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < PARTY_SIZE; ++i) {
      this->party->setHP(i, this->party->getMaxHP(i));
      this->party->setDEF(i, 100);  // the opponents' hits do nothing
    }
    this->restartBattle();
    Opponents<TypeParam>::setHP(this->battle, 100000);
    this->killMembers(c.dead);
    for (const int i : c.atOneHP) {
      this->party->setHP(i, 1);
    }
    EXPECT_EQ(this->battle->getTurn(), 0);
    for (const int expected : c.turns) {
      this->press(CHOOSE_KEY);
      EXPECT_EQ(this->battle->getTurn(), expected);
    }
    EXPECT_EQ(countOfType("Lose"), 0) << "1 HP is alive";
  }
}

TYPED_TEST(BothBattlesTest, TheSameKeysGiveTheSameFight) {
  using Foes = Opponents<TypeParam>;
  const int keys[] = {CHOOSE_KEY, CHOOSE_KEY,    KEYCODE_DOWN, CHOOSE_KEY,   CHOOSE_KEY,
                      KEYCODE_UP, KEYCODE_RIGHT, CHOOSE_KEY,   CHOOSE_KEY,   CHOOSE_KEY,
                      CHOOSE_KEY, KEYCODE_DOWN,  CHOOSE_KEY,   KEYCODE_DOWN, CHOOSE_KEY,
                      CHOOSE_KEY, CHOOSE_KEY,    CHOOSE_KEY};
  auto fight = [&]() {
    testterm::clearWorld();
    this->party = new Player;
    keepOnly(this->party);
    this->party->setMode(MODE_BATTLE);
    this->battle = new TypeParam(this->party);
    std::string trace;
    for (const int key : keys) {
      this->press(key);
      trace += this->battle->getMessage() + " |";
      for (int i = 0; i < PARTY_SIZE; ++i) {
        trace += " " + std::to_string(this->party->getHP(i)) + "/" +
                 std::to_string(this->party->getMP(i));
      }
      trace += " |";
      for (const int hp : Foes::hp(this->battle)) {
        trace += " " + std::to_string(hp);
      }
      trace += "\n";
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

// ---------------------------------------------------------------- the end of a battle

TYPED_TEST(BothBattlesTest, PartyWipeShowsTheGameOverScreenAndDeletesBattleAndParty) {
  const Wipe wipe = Opponents<TypeParam>::wipe();
  this->watchEndBattle();
  this->killMembers({1, 2, 3});
  this->party->setHP(0, wipe.brantHP);
  arrangeRolls(wipe.rolls);
  this->press(CHOOSE_KEY);
  EXPECT_EQ(this->battle->getMessage(), wipe.message);
  EXPECT_EQ(this->party->getHP(0), 0);
  EXPECT_EQ(countOfType("Lose"), 1);
  EXPECT_EQ(this->endLog.count, 0);

  const int battleId = this->battle->getId();
  const int partyId = this->party->getId();
  WorldManager::getInstance()->update();
  this->party = nullptr;
  this->battle = nullptr;
  EXPECT_FALSE(inWorld(battleId));
  EXPECT_FALSE(inWorld(partyId));
  EXPECT_EQ(countOfType("Lose"), 1);
  EXPECT_EQ(this->endLog.count, 0);
  EXPECT_TRUE(conversations().empty());

  testterm::drawWorld();
  EXPECT_EQ(trimmed(testterm::row(0)), std::string(15, ' ') + std::string(36, '#'));
  EXPECT_EQ(trimmed(testterm::row(16)), "") << "neither the battle nor the party is drawn";
  EXPECT_EQ(trimmed(testterm::row(17)), "                       'X' to restart");
}

// ---------------------------------------------------------------- the screen

TYPED_TEST(BothBattlesTest, TheCommandBoxIsTheMemberInTurns) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    this->party->setDEF(i, 100);  // the opponents' hits do nothing
  }
  expectEveryMembersCommandBox([this] { this->press(CHOOSE_KEY); });
  EXPECT_EQ(this->battle->getTurn(), 0);
}

// The dashed rows are 100 cells long: a terminal wider than that shows their end.
TYPED_TEST(BothBattlesTest, TheDashedRowsAre100CellsLong) {
  const testterm::ScopedSize wide(120, testterm::kRows);
  testterm::drawWorld();
  for (const int y : {0, 2, 15, 23}) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y, 120), std::string(100, '-') + std::string(20, ' '));
  }
}

TYPED_TEST(BothBattlesTest, TheScreenIsWhiteAndTheNameCoversTheBar) {
  this->party->setName(0, "Bartholomew");
  this->press(KEYCODE_DOWN);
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

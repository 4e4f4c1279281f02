#include "Player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "Dialogue.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "Keys.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "RNG.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

// The running conversations that show the script from this start on.
std::vector<Dialogue *> dialoguesAt(int index) {
  std::vector<Dialogue *> found;
  for (Dialogue *dialogue : objectsOf<Dialogue>()) {
    if (dialogue->getIndex() == index) {
      found.push_back(dialogue);
    }
  }
  return found;
}

// As a battle scene sends it when a fight is won or run from.
void endBattle() {
  EventEndBattle event;
  WorldManager::getInstance()->onEvent(&event);
  WorldManager::getInstance()->update();
}

// ---- the encounter rolls ----

std::vector<int> remaindersFrom(unsigned seed, int count) {
  std::srand(seed);
  std::vector<int> remainders;
  for (int i = 0; i < count; ++i) {
    remainders.push_back(std::rand() % 100);
  }
  return remainders;
}

// The first seed whose first rolls % 100 are an encounter (below 20) or not,
// as listed.
unsigned seedForEncounters(const std::vector<bool> &encounters) {
  for (unsigned seed = 1;; ++seed) {
    const std::vector<int> rolls = remaindersFrom(seed, static_cast<int>(encounters.size()));
    bool matches = true;
    for (size_t i = 0; i < encounters.size(); ++i) {
      matches = matches && (rolls[i] < 20) == encounters[i];
    }
    if (matches) {
      return seed;
    }
  }
}

// The first seed whose first roll % 100 is exactly this remainder.
unsigned seedForFirstRemainder(int remainder) {
  for (unsigned seed = 1;; ++seed) {
    if (remaindersFrom(seed, 1)[0] == remainder) {
      return seed;
    }
  }
}

// Every RNG seeds the generator anew with the clock's seconds, whatever was
// drawn before: the walker's rolls change from launch to launch.
TEST(RNGTest, EachOneSeedsTheGeneratorFromTheClock) {
  for (const unsigned earlier : {1u, 777u}) {
    SCOPED_TRACE("drawn from seed " + std::to_string(earlier) + " before");
    std::srand(earlier);
    std::rand();
    const std::time_t before = std::time(nullptr);
    RNG rng;
    const std::vector<int> rolls = {rng.roll(), rng.roll(), rng.roll()};
    const std::time_t after = std::time(nullptr);
    auto fromSeed = [](std::time_t seconds) {
      std::srand(static_cast<unsigned>(seconds));
      return std::vector<int>{std::rand(), std::rand(), std::rand()};
    };
    EXPECT_TRUE(rolls == fromSeed(before) || rolls == fromSeed(after));
  }
}

class PlayerTest : public SceneTest {};

// ---- starting values ----

TEST_F(PlayerTest, StartsAtItsStartingValuesWithTheOpeningConversation) {
  Player *party = new Player;

  EXPECT_EQ(party->getPosition().getX(), 0);
  EXPECT_EQ(party->getPosition().getY(), 20);
  EXPECT_EQ(party->getLevel(), 1);
  EXPECT_EQ(party->getXP(), 0);
  EXPECT_EQ(party->getXPNeeded(), 10);
  EXPECT_EQ(party->getEncounters(), 0);
  EXPECT_EQ(party->getType(), "");
  EXPECT_EQ(party->getAltitude(), 0);
  EXPECT_EQ(party->getSolidness(), BLOCKING);

  EXPECT_EQ(party->getMode(), MODE_DIALOGUE) << "the opening conversation has the screen";
  ASSERT_EQ(objectsOf<Dialogue>().size(), 1u);
  EXPECT_EQ(dialoguesAt(0).size(), 1u);
  EXPECT_EQ(party->getDialogueCount(), 1);

  struct Member {
    const char *name;
    const char *spell;
    int maxHP, maxMP, atk, def;
  };
  const Member members[PARTY_SIZE] = {
      {"Brant", "Strike", 100, 0, 20, 10},
      {"Corin", "Rejuvenate", 150, 0, 10, 20},
      {"Maelis", "Eruption", 75, 50, 5, 5},
      {"Tamsin", "Heal", 75, 50, 5, 5},
  };
  for (int i = 0; i < PARTY_SIZE; ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(party->getName(i), members[i].name);
    EXPECT_EQ(party->getSpell(i), members[i].spell);
    EXPECT_EQ(party->getMaxHP(i), members[i].maxHP);
    EXPECT_EQ(party->getHP(i), members[i].maxHP);
    EXPECT_EQ(party->getMaxMP(i), members[i].maxMP);
    EXPECT_EQ(party->getMP(i), members[i].maxMP);
    EXPECT_EQ(party->getATK(i), members[i].atk);
    EXPECT_EQ(party->getDEF(i), members[i].def);
  }
}

// ---- hit and magic points ----

TEST_F(PlayerTest, SetHPAndSetMPKeepTheValueWithinRange) {
  struct Case {
    bool magic;  // setMP, else setHP
    int member;
    int value;
    int expected;
  };
  const Case cases[] = {
      // hit points: below 1 is 0, above the maximum is the maximum
      {false, 0, -5, 0},
      {false, 0, 0, 0},
      {false, 0, 1, 1},
      {false, 0, 99, 99},
      {false, 0, 100, 100},
      {false, 0, 101, 100},
      {false, 1, 151, 150},
      {false, 2, 1000, 75},
      // magic points: within 0 to the maximum
      {true, 2, -1, 0},
      {true, 2, 0, 0},
      {true, 2, 1, 1},
      {true, 2, 50, 50},
      {true, 2, 51, 50},
      {true, 0, 5, 0},  // Brant has no magic points to start with
      {true, 3, 25, 25},
  };
  Player *party = partyOnField();
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.magic ? "setMP(" : "setHP(") + std::to_string(c.member) + ", " +
                 std::to_string(c.value) + ")");
    if (c.magic) {
      party->setMP(c.member, c.value);
      EXPECT_EQ(party->getMP(c.member), c.expected);
    } else {
      party->setHP(c.member, c.value);
      EXPECT_EQ(party->getHP(c.member), c.expected);
    }
  }
}

TEST_F(PlayerTest, MaximumsChangeWithoutTouchingCurrentPoints) {
  Player *party = partyOnField();
  party->setMaxHP(0, 40);
  party->setMaxMP(2, 10);
  EXPECT_EQ(party->getHP(0), 100);
  EXPECT_EQ(party->getMP(2), 50);
  // The next clamped write uses the new maximums.
  party->setHP(0, 100);
  party->setMP(2, 50);
  EXPECT_EQ(party->getHP(0), 40);
  EXPECT_EQ(party->getMP(2), 10);
}

// ---- experience ----

TEST_F(PlayerTest, LevelsFollowTheTableAtTenExperiencePerVictory) {
  struct Row {
    int level;
    int xpNeeded;
    int reachedWithVictory;
  };
  const Row table[] = {
      {1, 10, 0}, {2, 20, 1}, {3, 40, 3}, {4, 80, 7}, {5, 160, 15}, {6, 320, 31}, {7, 640, 63},
  };
  const int startHP[PARTY_SIZE] = {100, 150, 75, 75};
  const int startMP[PARTY_SIZE] = {0, 0, 50, 50};
  const int startATK[PARTY_SIZE] = {20, 10, 5, 5};
  const int startDEF[PARTY_SIZE] = {10, 20, 5, 5};

  Player *party = partyOnField();
  party->setMode(MODE_BATTLE);  // as inside a battle
  int row = 0;
  for (int victory = 1; victory <= 63; ++victory) {
    party->xpGain(10);
    if (row + 1 < 7 && victory == table[row + 1].reachedWithVictory) {
      ++row;
    }
    const Row &expected = table[row];
    SCOPED_TRACE("victory " + std::to_string(victory) + ", level " +
                 std::to_string(expected.level));
    ASSERT_EQ(party->getLevel(), expected.level);
    ASSERT_EQ(party->getXPNeeded(), expected.xpNeeded);
    ASSERT_EQ(party->getXP(), 10 * (victory - expected.reachedWithVictory));
    const int gained = expected.level - 1;
    for (int i = 0; i < PARTY_SIZE; ++i) {
      ASSERT_EQ(party->getMaxHP(i), startHP[i] + 10 * gained) << "member " << i;
      ASSERT_EQ(party->getMaxMP(i), startMP[i] + 10 * gained) << "member " << i;
      ASSERT_EQ(party->getATK(i), startATK[i] + 5 * gained) << "member " << i;
      ASSERT_EQ(party->getDEF(i), startDEF[i] + 5 * gained) << "member " << i;
    }
    // The remark about being over-levelled comes with the 31st victory, once.
    ASSERT_EQ(dialoguesAt(22).size(), victory >= 31 ? 1u : 0u);
    ASSERT_EQ(objectsOf<Dialogue>().size(), victory >= 31 ? 1u : 0u);
  }
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE) << "the remark takes the screen";
}

TEST_F(PlayerTest, FirstLevelUpGivesTheListedValuesAndHealsTheFallen) {
  Player *party = partyOnField();
  party->setHP(0, 30);
  party->setHP(2, 0);
  party->setMP(3, 0);

  party->xpGain(10);

  EXPECT_EQ(party->getLevel(), 2);
  EXPECT_EQ(party->getXP(), 0);
  EXPECT_EQ(party->getXPNeeded(), 20);
  EXPECT_EQ(party->getHP(0), 110);
  EXPECT_EQ(party->getMaxHP(0), 110);
  EXPECT_EQ(party->getMP(0), 10);
  EXPECT_EQ(party->getMaxMP(0), 10);
  EXPECT_EQ(party->getATK(0), 25);
  EXPECT_EQ(party->getDEF(0), 15);
  EXPECT_EQ(party->getHP(2), 85) << "a fallen member stands up at full strength";
  EXPECT_EQ(party->getMP(3), 60);
}

TEST_F(PlayerTest, AHugeGainRaisesOneLevelAndDropsTheRest) {
  Player *party = partyOnField();
  party->xpGain(5);
  EXPECT_EQ(party->getLevel(), 1);
  EXPECT_EQ(party->getXP(), 5);
  party->xpGain(10000);
  EXPECT_EQ(party->getLevel(), 2);
  EXPECT_EQ(party->getXP(), 0);
  EXPECT_EQ(party->getXPNeeded(), 20);
}

// ---- the field ----

TEST_F(PlayerTest, FieldShowsTheWalkerStatusAndFlag) {
  partyOnField();
  testterm::drawWorld();

  std::vector<std::string> expected(testterm::kRows, std::string(testterm::kColumns, ' '));
  expected[1] = padded(" Level 1");
  expected[2] = padded(" XP: 0/10");
  expected[10] = padded(std::string(74, ' ') + "<|");
  expected[11] = padded(std::string(75, ' ') + "|");
  expected[12] = padded(std::string(75, ' ') + "|");
  expected[13] = padded(std::string(75, ' ') + "|");
  expected[14] = padded(std::string(74, ' ') + "X|");
  expected[20] = padded("@");
  for (int y = 0; y < testterm::kRows; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y), expected[y]);
  }
  for (int y = 0; y < testterm::kRows; ++y) {
    for (int x = 0; x < testterm::kColumns; ++x) {
      if (testterm::charAt(x, y) != ' ') {
        const int colour = (x == 74 && y == 10) ? 1 : 7;  // only the pennant is red
        EXPECT_EQ(testterm::colourAt(x, y), colour) << "at (" << x << ", " << y << ")";
        EXPECT_TRUE(testterm::boldAt(x, y)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(PlayerTest, StatusLinesShowLevelAndExperienceInDecimal) {
  Player *party = partyOnField();
  party->xpGain(10);
  party->xpGain(10);
  party->xpGain(10);
  party->xpGain(5);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(1), padded(" Level 3"));
  EXPECT_EQ(testterm::row(2), padded(" XP: 5/40"));
}

TEST_F(PlayerTest, FlagAndStatusCoverTheWalker) {
  struct Case {
    int x, y;
    char seen;
  };
  const Case cases[] = {
      {74, 10, '<'}, {75, 12, '|'}, {74, 14, 'X'}, {1, 1, 'L'}, {5, 2, '0'}, {40, 12, '@'},
  };
  Player *party = partyOnField();
  for (const Case &c : cases) {
    SCOPED_TRACE("walker at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    party->setPosition(Position(c.x, c.y));
    testterm::drawWorld();
    EXPECT_EQ(testterm::charAt(c.x, c.y), c.seen);
  }
}

TEST_F(PlayerTest, DrawsNothingInBattleOrConversation) {
  Player *party = partyOnField();
  for (const int mode : {MODE_BATTLE, MODE_DIALOGUE}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    party->setMode(mode);
    testterm::drawWorld();
    for (int y = 0; y < testterm::kRows; ++y) {
      EXPECT_EQ(testterm::row(y), std::string(80, ' ')) << "row " << y;
    }
  }
}

// ---- walking ----

// What each key does in each mode (an arrow on the field is one step and one
// roll) is in SceneKeysTest.cpp.

TEST_F(PlayerTest, ARefusedStepStillRolls) {
  const unsigned quiet = seedForEncounters({false});
  Player *party = partyOnField();
  Object *rock = new Object;  // BLOCKING, so the world refuses the step onto it
  rock->setPosition(Position(1, 20));

  const RollCounter rolls(quiet);
  keyToWorld(KEYCODE_RIGHT);

  EXPECT_EQ(rolls.used(), 1);
  EXPECT_EQ(party->getPosition().getX(), 0);
  EXPECT_EQ(party->getPosition().getY(), 20);
}

TEST_F(PlayerTest, WalksPastTheEdgesRollingOnEveryStep) {
  const unsigned quiet = seedForEncounters({false, false, false});
  Player *party = partyOnField();
  party->setPosition(Position(0, 0));

  const RollCounter rolls(quiet);
  keyToWorld(KEYCODE_UP);
  keyToWorld(KEYCODE_LEFT);
  keyToWorld(KEYCODE_LEFT);

  EXPECT_EQ(rolls.used(), 3);
  EXPECT_EQ(party->getPosition().getX(), -2);
  EXPECT_EQ(party->getPosition().getY(), -1);
}

TEST_F(PlayerTest, SteppingOntoTheGoalStartsTheRivalWithoutARoll) {
  struct Case {
    int encounters;
    int fromX, fromY;
    int key;
  };
  const Case cases[] = {
      {0, 73, 14, KEYCODE_RIGHT}, {1, 75, 14, KEYCODE_LEFT},   {5, 74, 13, KEYCODE_DOWN},
      {10, 74, 15, KEYCODE_UP},   {20, 73, 14, KEYCODE_RIGHT}, {33, 73, 14, KEYCODE_RIGHT},
  };
  // Every roll would be an encounter, so any roll taken would show.
  const unsigned eager = seedForEncounters({true, true});
  for (const Case &c : cases) {
    SCOPED_TRACE("encounters " + std::to_string(c.encounters));
    testterm::clearWorld();
    Player *party = partyOnField();
    party->setEncounters(c.encounters);
    party->setPosition(Position(c.fromX, c.fromY));

    const RollCounter rolls(eager);
    keyToWorld(c.key);

    EXPECT_EQ(rolls.used(), 0);
    EXPECT_EQ(party->getPosition().getX(), 74);
    EXPECT_EQ(party->getPosition().getY(), 14);
    EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
    EXPECT_EQ(objectsOf<Dialogue>().size(), 1u);
    EXPECT_EQ(dialoguesAt(30).size(), 1u);
    EXPECT_TRUE(objectsOf<Battle>().empty());
  }
}

TEST_F(PlayerTest, TheRivalsSpeechLeadsToTheBossBattle) {
  Player *party = partyOnField();
  party->setPosition(Position(73, 14));
  keyToWorld(KEYCODE_RIGHT);
  keyToWorld(NEXT_KEY, 3);
  EXPECT_EQ(dialoguesAt(33).size(), 1u);
  keyToWorld(NEXT_KEY, 1);
  EXPECT_TRUE(objectsOf<Dialogue>().empty());
  EXPECT_EQ(objectsOf<BossBattle>().size(), 1u);
  EXPECT_EQ(party->getMode(), MODE_BATTLE);
}

TEST_F(PlayerTest, TheGoalIsJudgedByTheTargetCell) {
  const unsigned quiet = seedForEncounters({false});
  Player *party = partyOnField();
  Object *rock = new Object;  // something standing on the goal refuses the step
  rock->setPosition(Position(74, 14));
  party->setPosition(Position(73, 14));

  const RollCounter rolls(quiet);
  keyToWorld(KEYCODE_RIGHT);

  EXPECT_EQ(rolls.used(), 0);
  EXPECT_EQ(party->getPosition().getX(), 73);
  EXPECT_EQ(dialoguesAt(30).size(), 1u);
}

TEST_F(PlayerTest, LeavingTheGoalIsAnOrdinaryStep) {
  const unsigned quiet = seedForEncounters({false});
  Player *party = partyOnField();
  party->setPosition(Position(74, 14));

  const RollCounter rolls(quiet);
  keyToWorld(KEYCODE_RIGHT);

  EXPECT_EQ(rolls.used(), 1);
  EXPECT_TRUE(objectsOf<Dialogue>().empty());
}

TEST_F(PlayerTest, ARemainderBelowTwentyStartsAnEncounter) {
  struct Case {
    int remainder;
    bool encounter;
  };
  const Case cases[] = {{0, true}, {19, true}, {20, false}, {21, false}, {99, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE("remainder " + std::to_string(c.remainder));
    testterm::clearWorld();
    Player *party = partyOnField();
    party->setEncounters(5);  // a count without a conversation: straight into battle

    std::srand(seedForFirstRemainder(c.remainder));
    keyToWorld(KEYCODE_RIGHT);

    EXPECT_EQ(objectsOf<Battle>().size(), c.encounter ? 1u : 0u);
    EXPECT_EQ(party->getMode(), c.encounter ? MODE_BATTLE : MODE_FIELD);
    EXPECT_TRUE(objectsOf<Dialogue>().empty());
  }
}

TEST_F(PlayerTest, TheEncounterCountChoosesWhatStarts) {
  struct Case {
    int encounters;
    int conversation;  // its start, or -1 for a battle at once
  };
  const Case cases[] = {
      {0, 8}, {1, 14}, {2, -1}, {9, -1}, {10, 18}, {11, -1}, {19, -1}, {20, 24}, {21, -1}, {30, -1},
  };
  const unsigned eager = seedForEncounters({true});
  for (const Case &c : cases) {
    SCOPED_TRACE("encounters " + std::to_string(c.encounters));
    testterm::clearWorld();
    Player *party = partyOnField();
    party->setEncounters(c.encounters);

    std::srand(eager);
    keyToWorld(KEYCODE_DOWN);

    EXPECT_EQ(party->getPosition().getY(), 21);
    if (c.conversation >= 0) {
      EXPECT_EQ(dialoguesAt(c.conversation).size(), 1u);
      EXPECT_EQ(objectsOf<Dialogue>().size(), 1u);
      EXPECT_TRUE(objectsOf<Battle>().empty()) << "the conversation starts the battle";
      EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
    } else {
      EXPECT_TRUE(objectsOf<Dialogue>().empty());
      EXPECT_EQ(objectsOf<Battle>().size(), 1u);
      EXPECT_EQ(party->getMode(), MODE_BATTLE);
    }
    EXPECT_EQ(party->getEncounters(), c.encounters) << "only the end of a battle counts";
  }
}

// Every battle starts the same run of rolls, and the field draws from it
// after the battle: so a player who runs from every battle at once meets
// the next encounter at the second step after it, every time, as the
// manual page's notes say. The run is the C library's: the GNU one's here.
TEST_F(PlayerTest, RunningFromEveryBattleMeetsTheNextAtTheSecondStep) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the steps follow the GNU C library's rand() from the battles' seed";
#endif
  Player *party = partyOnField();
  party->setEncounters(5);  // no conversations on the way
  std::srand(seedForEncounters({true}));
  keyToWorld(KEYCODE_RIGHT);
  for (int battle = 1; battle <= 4; ++battle) {
    SCOPED_TRACE("battle " + std::to_string(battle));
    ASSERT_EQ(objectsOf<Battle>().size(), 1u);
    keyToWorld(KEYCODE_DOWN, 2);  // to Run
    keyToWorld(CHOOSE_KEY);
    ASSERT_TRUE(objectsOf<Battle>().empty()) << "Run did not end the battle";
    ASSERT_EQ(party->getMode(), MODE_FIELD);
    keyToWorld(KEYCODE_RIGHT);
    EXPECT_TRUE(objectsOf<Battle>().empty()) << "an encounter at the first step";
    keyToWorld(KEYCODE_RIGHT);
  }
}

TEST_F(PlayerTest, HandlesKeyboardAndEndOfBattleEventsOnly) {
  Player *party = partyOnField();
  EventKeyboard key;
  key.setKey('a');
  EXPECT_EQ(party->eventHandler(&key), 1);
  EventStep step;
  EXPECT_EQ(party->eventHandler(&step), 0);
  EXPECT_EQ(party->getEncounters(), 0);
  party->setMode(MODE_BATTLE);
  EventEndBattle end;
  EXPECT_EQ(party->eventHandler(&end), 1);
  EXPECT_EQ(party->getEncounters(), 1);
}

// ---- the end of a battle ----

TEST_F(PlayerTest, EndOfBattleCountsItAndStartsTheConversationAfterIt) {
  struct Case {
    int encounters;    // before this battle
    int conversation;  // its start, or -1 for none
  };
  const Case cases[] = {
      {0, 11}, {1, 16}, {2, -1}, {9, -1}, {10, -1}, {11, -1}, {19, -1}, {20, 26}, {21, -1},
  };
  for (const int modeBefore : {MODE_BATTLE, MODE_DIALOGUE}) {
    for (const Case &c : cases) {
      SCOPED_TRACE("mode " + std::to_string(modeBefore) + ", encounters " +
                   std::to_string(c.encounters));
      testterm::clearWorld();
      Player *party = partyOnField();
      party->setEncounters(c.encounters);
      party->setMode(modeBefore);

      endBattle();

      EXPECT_EQ(party->getEncounters(), c.encounters + 1);
      if (c.conversation >= 0) {
        EXPECT_EQ(dialoguesAt(c.conversation).size(), 1u);
        EXPECT_EQ(objectsOf<Dialogue>().size(), 1u);
        EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
      } else {
        EXPECT_TRUE(objectsOf<Dialogue>().empty());
        EXPECT_EQ(party->getMode(), MODE_FIELD) << "back on the field";
      }
    }
  }
}

TEST_F(PlayerTest, TheLevelSixRemarkHoldsTheFieldUntilDismissed) {
  const unsigned quiet = seedForEncounters({false, false});
  Player *party = partyOnField();
  party->setEncounters(30);
  party->setMode(MODE_BATTLE);
  for (int victory = 1; victory <= 31; ++victory) {
    party->xpGain(10);  // as each battle's victory does
  }
  ASSERT_EQ(party->getLevel(), 6);
  ASSERT_EQ(dialoguesAt(22).size(), 1u);

  endBattle();  // the 31st victory's own end

  EXPECT_EQ(party->getEncounters(), 31);
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(18), padded("Brant: Yeah, we're definetly over leveled."));
  EXPECT_EQ(testterm::charAt(0, 20), ' ') << "the field stays hidden";
  EXPECT_EQ(testterm::row(1), std::string(80, ' '));

  const RollCounter rolls(quiet);
  keyToWorld(KEYCODE_RIGHT);
  EXPECT_EQ(party->getPosition().getX(), 0) << "no walking under the remark";

  keyToWorld(NEXT_KEY);
  EXPECT_TRUE(objectsOf<Dialogue>().empty());
  EXPECT_EQ(party->getMode(), MODE_FIELD);
  keyToWorld(KEYCODE_RIGHT);
  EXPECT_EQ(party->getPosition().getX(), 1);
  EXPECT_EQ(rolls.used(), 1);
}

// The story around the encounters with conversations, played through.
TEST_F(PlayerTest, ConversationsComeBeforeAndAfterTheSetEncounters) {
  struct Case {
    int encounters;
    int before, beforeLines;  // the conversation that starts the battle
    int after, afterLines;    // the one after it, -1 for none
  };
  const Case cases[] = {
      {0, 8, 2, 11, 2},
      {1, 14, 1, 16, 1},
      {10, 18, 3, -1, 0},
      {20, 24, 1, 26, 3},
  };
  const unsigned eager = seedForEncounters({true});
  for (const Case &c : cases) {
    SCOPED_TRACE("encounters " + std::to_string(c.encounters));
    testterm::clearWorld();
    Player *party = partyOnField();
    party->setEncounters(c.encounters);

    std::srand(eager);
    keyToWorld(KEYCODE_RIGHT);
    ASSERT_EQ(dialoguesAt(c.before).size(), 1u);
    keyToWorld(NEXT_KEY, c.beforeLines);
    EXPECT_TRUE(objectsOf<Dialogue>().empty());
    ASSERT_EQ(objectsOf<Battle>().size(), 1u);
    EXPECT_EQ(party->getMode(), MODE_BATTLE);

    // The battle is won: it sends the event and goes.
    WorldManager::getInstance()->mark_for_delete(objectsOf<Battle>()[0]);
    endBattle();
    EXPECT_EQ(party->getEncounters(), c.encounters + 1);
    if (c.after >= 0) {
      ASSERT_EQ(dialoguesAt(c.after).size(), 1u);
      EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
      keyToWorld(NEXT_KEY, c.afterLines);
    }
    EXPECT_EQ(WorldManager::getInstance()->getAllObjects().getCount(), 1);
    EXPECT_EQ(party->getMode(), MODE_FIELD);
  }
}

}  // namespace

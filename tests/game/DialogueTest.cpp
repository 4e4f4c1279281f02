#include "Dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "Keys.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

int worldCount() { return WorldManager::getInstance()->getAllObjects().getCount(); }

// The story, entry by entry, as the game holds it.
std::string scriptLine(int entry) { return Dialogue::scriptLine(entry); }

class DialogueTest : public SceneTest {};

// ---- the script ----

// Every stretch of the script, read on screen line by line up to its end marker.
TEST_F(DialogueTest, EveryConversationShowsItsLinesUpToTheEndMarker) {
  int start = 0;
  while (start < SCRIPT_LENGTH) {
    SCOPED_TRACE("start " + std::to_string(start));
    testterm::clearWorld();
    Player *party = partyOnField();
    Dialogue *dialogue = new Dialogue(party, start, 0);
    int index = start;
    while (scriptLine(index) != "endPoint") {
      SCOPED_TRACE("entry " + std::to_string(index));
      ASSERT_EQ(dialogue->getIndex(), index);
      testterm::drawWorld();
      EXPECT_EQ(testterm::row(18), padded(scriptLine(index)));
      keyToWorld(NEXT_KEY);
      ++index;
      if (scriptLine(index) != "endPoint") {
        ASSERT_EQ(objectsOf<Dialogue>().size(), 1u);
      }
    }
    EXPECT_TRUE(objectsOf<Dialogue>().empty()) << "ended at entry " << index;
    start = index + 1;
  }
  EXPECT_EQ(start, SCRIPT_LENGTH) << "the script ends with an end marker";
}

// ---- the conversations the game starts, and their end actions ----

TEST_F(DialogueTest, EachConversationEndsInItsEndAction) {
  struct Case {
    int start;
    int lines;  // 'x' presses to its end marker
    int endAction;
  };
  const Case cases[] = {
      {0, 7, 0},  {8, 2, 1},  {11, 2, 0}, {14, 1, 1}, {16, 1, 0}, {18, 3, 1},
      {22, 1, 0}, {24, 1, 1}, {26, 3, 0}, {30, 4, 2}, {39, 2, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start));
    testterm::clearWorld();
    Player *party = partyOnField();
    new Dialogue(party, c.start, c.endAction);
    EXPECT_EQ(party->getMode(), MODE_DIALOGUE);

    keyToWorld(NEXT_KEY, c.lines - 1);
    ASSERT_EQ(objectsOf<Dialogue>().size(), 1u);
    EXPECT_EQ(objectsOf<Dialogue>()[0]->getIndex(), c.start + c.lines - 1);
    EXPECT_EQ(party->getMode(), MODE_DIALOGUE);

    keyToWorld(NEXT_KEY, 1);
    EXPECT_TRUE(objectsOf<Dialogue>().empty());
    switch (c.endAction) {
      case 0:
        EXPECT_EQ(party->getMode(), MODE_FIELD);
        EXPECT_EQ(worldCount(), 1);
        break;
      case 1:
        EXPECT_EQ(party->getMode(), MODE_BATTLE);
        EXPECT_EQ(objectsOf<Battle>().size(), 1u);
        EXPECT_EQ(worldCount(), 2);
        break;
      case 2:
        EXPECT_EQ(party->getMode(), MODE_BATTLE);
        EXPECT_EQ(objectsOf<BossBattle>().size(), 1u);
        EXPECT_EQ(worldCount(), 2);
        break;
      case 3: {
        EXPECT_TRUE(objectsOf<Player>().empty()) << "the party goes with the ending";
        const std::vector<TitleScreen *> titles = objectsOf<TitleScreen>();
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0]->getInstructions(), 0) << "the last 'x' does not flip it";
        EXPECT_EQ(worldCount(), 1);
        break;
      }
    }
  }
}

TEST_F(DialogueTest, TheEndingLeavesThePartysModeAlone) {
  Player *party = partyOnField();
  Dialogue *closing = new Dialogue(party, 39, 3);
  party->setMode(MODE_BATTLE);
  closing->advance();
  closing->advance();  // the end marker; the party is only marked so far
  EXPECT_EQ(party->getMode(), MODE_BATTLE);
  WorldManager::getInstance()->update();
  EXPECT_TRUE(objectsOf<Player>().empty());
}

TEST_F(DialogueTest, ANewGameOpensWithTheFirstLineAndEndsOnTheField) {
  new TitleScreen;
  keyToWorld(CHOOSE_KEY);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(18), padded("Brant: We gotta hurry, it's almost 3:00 p.m."));

  keyToWorld(NEXT_KEY, 6);
  Player *party = objectsOf<Player>().at(0);
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE);
  keyToWorld(NEXT_KEY, 1);
  EXPECT_EQ(party->getMode(), MODE_FIELD);
  EXPECT_EQ(worldCount(), 1);
  testterm::drawWorld();
  EXPECT_EQ(testterm::charAt(0, 20), '@');
  EXPECT_EQ(testterm::row(1), padded(" Level 1"));
  EXPECT_EQ(testterm::row(2), padded(" XP: 0/10"));
}

// ---- drawing and keys ----

// What each key does to a conversation is in SceneKeysTest.cpp.

TEST_F(DialogueTest, DrawsTheRuleTheLineAndTheKeyCapAlone) {
  Player *party = partyOnField();
  new Dialogue(party, 14, 1);
  testterm::drawWorld();

  std::vector<std::string> expected(testterm::kRows, std::string(testterm::kColumns, ' '));
  expected[15] = std::string(80, '-');
  expected[18] = padded("Brant: Oh no, not again.");
  expected[20] = padded(std::string(75, ' ') + "-");
  expected[21] = padded(std::string(74, ' ') + "|x|");
  expected[22] = padded(std::string(75, ' ') + "-");
  for (int y = 0; y < testterm::kRows; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y), expected[y]);
  }
  for (int y = 0; y < testterm::kRows; ++y) {
    for (int x = 0; x < testterm::kColumns; ++x) {
      if (testterm::charAt(x, y) != ' ') {
        EXPECT_EQ(testterm::colourAt(x, y), 7) << "at (" << x << ", " << y << ")";
        EXPECT_TRUE(testterm::boldAt(x, y)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

// On a terminal wider than the rule, the rule ends after 100 cells.
TEST_F(DialogueTest, TheRuleIs100CellsLong) {
  const testterm::ScopedSize wide(120, testterm::kRows);
  Player *party = partyOnField();
  new Dialogue(party, 14, 1);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(15, 120), std::string(100, '-') + std::string(20, ' '));
  EXPECT_EQ(testterm::charAt(75, 21), 'x');
}

TEST_F(DialogueTest, HandlesKeyboardEventsOnly) {
  Player *party = partyOnField();
  Dialogue *dialogue = new Dialogue(party, 8, 1);
  EventStep step;
  EventEndBattle end;
  EXPECT_EQ(dialogue->eventHandler(&step), 0);
  EXPECT_EQ(dialogue->eventHandler(&end), 0);
  EXPECT_EQ(dialogue->getIndex(), 8);
  EventKeyboard key;
  key.setKey(NEXT_KEY);
  EXPECT_EQ(dialogue->eventHandler(&key), 1);
  EXPECT_EQ(dialogue->getIndex(), 9);
}

TEST_F(DialogueTest, TwoConversationsTakeTheSameKeysAndTheLaterIsSeenOnTop) {
  Player *party = new Player;  // the opening conversation, 7 lines
  new Dialogue(party, 26, 0);  // 3 lines, drawn after it
  testterm::drawWorld();
  std::string overlaid = scriptLine(0);
  overlaid.replace(0, scriptLine(26).size(), scriptLine(26));
  EXPECT_EQ(testterm::row(18), padded(overlaid));
  EXPECT_EQ(testterm::row(15), std::string(80, '-'));
  EXPECT_EQ(testterm::row(21), padded(std::string(74, ' ') + "|x|"));

  keyToWorld(NEXT_KEY);
  ASSERT_EQ(objectsOf<Dialogue>().size(), 2u);
  EXPECT_EQ(objectsOf<Dialogue>()[0]->getIndex(), 1);
  EXPECT_EQ(objectsOf<Dialogue>()[1]->getIndex(), 27);
}

// ---- conversations and the party ----

TEST_F(DialogueTest, ThePartyKnowsItsRunningConversations) {
  Player *party = new Player;
  EXPECT_EQ(party->getDialogueCount(), 1);
  Dialogue *remark = new Dialogue(party, 22, 0);
  EXPECT_EQ(party->getDialogueCount(), 2);

  // Deleted before its end, it still leaves the list.
  WorldManager::getInstance()->mark_for_delete(remark);
  WorldManager::getInstance()->update();
  EXPECT_EQ(party->getDialogueCount(), 1);

  keyToWorld(NEXT_KEY, 7);
  EXPECT_EQ(party->getDialogueCount(), 0);
}

// Whichever of three conversations leaves the party's list, by its end or
// deleted before it, the other two stay listed: each leaves it in turn when it
// ends, and the party's deletion takes exactly those two with it.
TEST_F(DialogueTest, AnyConversationLeavesThePartysListAndTheOthersStay) {
  struct Case {
    const char *name;
    int leaving;
    bool byItsEnd;
    bool thenTheParty;  // the party deleted next, else the other two ended
  };
  const Case cases[] = {
      {"the first ended, then the others", 0, true, false},
      {"the second ended, then the others", 1, true, false},
      {"the last ended, then the others", 2, true, false},
      {"the first deleted, then the party", 0, false, true},
      {"the second deleted, then the party", 1, false, true},
      {"the last deleted, then the party", 2, false, true},
  };
  WorldManager *world = WorldManager::getInstance();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    testterm::clearWorld();
    Player *party = partyOnField();
    Dialogue *const talks[] = {new Dialogue(party, 22, 0), new Dialogue(party, 16, 0),
                               new Dialogue(party, 14, 0)};  // a line each
    ASSERT_EQ(party->getDialogueCount(), 3);
    if (c.byItsEnd) {
      talks[c.leaving]->advance();
    } else {
      world->mark_for_delete(talks[c.leaving]);
    }
    world->update();
    ASSERT_EQ(party->getDialogueCount(), 2);
    ASSERT_EQ(worldCount(), 3);
    EXPECT_EQ(party->getMode(), MODE_DIALOGUE);

    if (c.thenTheParty) {
      world->mark_for_delete(party);
      world->update();
      EXPECT_EQ(worldCount(), 0);
      continue;
    }
    int left = 2;
    for (int i = 0; i < 3; ++i) {
      if (i != c.leaving) {
        talks[i]->advance();
        world->update();
        ASSERT_EQ(party->getDialogueCount(), --left) << "ending conversation " << i;
      }
    }
    EXPECT_EQ(worldCount(), 1);
    EXPECT_EQ(party->getMode(), MODE_FIELD);
  }
}

// However many conversations run, the party's deletion ends every one: none
// is left behind in the world with a pointer to the party gone.
TEST_F(DialogueTest, EveryConversationOfAPartyEndsWithIt) {
  Player *party = partyOnField();
  constexpr int kMany = 12;
  for (int i = 0; i < kMany; ++i) {
    new Dialogue(party, SCRIPT_BEFORE_SECOND_BATTLE, END_TO_BATTLE);
  }
  EXPECT_EQ(party->getDialogueCount(), kMany);
  ASSERT_EQ(worldCount(), kMany + 1);

  WorldManager::getInstance()->mark_for_delete(party);
  WorldManager::getInstance()->update();
  EXPECT_EQ(worldCount(), 0) << "a conversation outlived its party";
}

TEST_F(DialogueTest, AConversationEndingBesideAnotherKeepsTheFieldHidden) {
  Player *party = new Player;  // the opening conversation
  new Dialogue(party, 22, 0);  // one line: it ends first
  keyToWorld(NEXT_KEY);
  EXPECT_EQ(objectsOf<Dialogue>().size(), 1u);
  EXPECT_EQ(party->getDialogueCount(), 1);
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE);

  keyToWorld(NEXT_KEY, 6);
  EXPECT_TRUE(objectsOf<Dialogue>().empty());
  EXPECT_EQ(party->getMode(), MODE_FIELD);
}

TEST_F(DialogueTest, ADetachedConversationEndsWithoutItsParty) {
  Player *party = partyOnField();
  Dialogue *dialogue = new Dialogue(party, 14, 1);
  party->removeDialogue(dialogue);
  dialogue->detachPlayer();
  party->setMode(MODE_FIELD);

  keyToWorld(NEXT_KEY);

  EXPECT_TRUE(objectsOf<Dialogue>().empty());
  EXPECT_TRUE(objectsOf<Battle>().empty()) << "no battle for a party it no longer has";
  EXPECT_EQ(party->getMode(), MODE_FIELD);
}

// The boss beaten with an encounter count of 20: the conversation after the
// battle runs beside the closing one and outlasts it.
TEST_F(DialogueTest, TheEndingTakesAConversationStillRunningWithTheParty) {
  Player *party = partyOnField();
  party->setEncounters(20);
  party->setMode(MODE_BATTLE);
  {
    EventEndBattle won;
    WorldManager::getInstance()->onEvent(&won);
  }
  ASSERT_EQ(objectsOf<Dialogue>().size(), 1u);
  ASSERT_EQ(objectsOf<Dialogue>()[0]->getIndex(), 26);
  new Dialogue(party, 39, 3);  // as the boss battle does after the event
  WorldManager::getInstance()->update();

  keyToWorld(NEXT_KEY);
  EXPECT_EQ(objectsOf<Dialogue>().size(), 2u);
  keyToWorld(NEXT_KEY);

  const std::vector<TitleScreen *> titles = objectsOf<TitleScreen>();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(worldCount(), 1) << "the title screen and nothing else of the old game";
  EXPECT_EQ(titles[0]->getInstructions(), 0);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(0), std::string(36, '#') + std::string(44, ' '));
}

// A party wipe while the level-6 remark is on screen.
TEST_F(DialogueTest, APartyWipeTakesTheRemarkWithIt) {
  Player *party = partyOnField();
  new Dialogue(party, 22, 0);
  WorldManager::getInstance()->mark_for_delete(party);  // as a battle's wipe does
  WorldManager::getInstance()->update();
  EXPECT_EQ(worldCount(), 0);
}

// Whatever the order in which the party and its conversation are marked,
// one deletion pass takes both and neither touches the other once gone.
TEST_F(DialogueTest, PartyAndConversationMarkedTogetherInEitherOrder) {
  for (const bool partyFirst : {true, false}) {
    SCOPED_TRACE(partyFirst ? "party first" : "conversation first");
    testterm::clearWorld();
    Player *party = partyOnField();
    Dialogue *remark = new Dialogue(party, 22, 0);
    WorldManager *world = WorldManager::getInstance();
    world->mark_for_delete(partyFirst ? static_cast<Object *>(party) : remark);
    world->mark_for_delete(partyFirst ? static_cast<Object *>(remark) : party);
    world->update();
    EXPECT_EQ(worldCount(), 0);
  }
}

// A conversation that has ended lets go of the party at once, so a party
// deleted ahead of it in the same pass is never reached through it.
TEST_F(DialogueTest, AnEndedConversationNoLongerHoldsTheParty) {
  Player *party = partyOnField();
  Dialogue *remark = new Dialogue(party, 22, 0);
  WorldManager *world = WorldManager::getInstance();
  world->mark_for_delete(party);
  remark->advance();  // its end marker: it marks itself after the party
  EXPECT_EQ(party->getDialogueCount(), 0);
  world->update();
  EXPECT_EQ(worldCount(), 0);
}

}  // namespace

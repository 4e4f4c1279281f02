#include "Lose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventKeyboard.h"
#include "EventStep.h"
#include "GameManager.h"
#include "Keys.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

class LoseTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    lose = new Lose;
  }

  Lose *lose = nullptr;
};

TEST_F(LoseTest, ShowsGameOverInBlockLettersAndTheTwoKeys) {
  testterm::drawWorld();
  EXPECT_EQ(screen(), picture({
                          "               ####################################",
                          "               ###      ##      ##  ##  ##      ###",
                          "               ###  ######  ##  ##      ##  #######",
                          "               ###  #   ##      ## #  # ##     ####",
                          "               ###  ##  ##  ##  ## #### ##  #######",
                          "               ###      ##  ##  ## #### ##      ###",
                          "               ####################################",
                          "",
                          "",
                          "               ####################################",
                          "               ###      ## #### ##      ##     ####",
                          "               ###  ##  ## #### ##  ######   #  ###",
                          "               ###  ##  ### ## ###     ###     ####",
                          "               ###  ##  ### ## ###  ######  ##  ###",
                          "               ###      ####  ####      ##  ##  ###",
                          "               ####################################",
                          "",
                          "                       'X' to restart",
                          "                         'Q' to quit",
                          "",
                          "",
                          "",
                          "",
                          "",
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

TEST_F(LoseTest, TakesKeyboardEventsOnly) {
  EventStep step;
  EXPECT_EQ(lose->eventHandler(&step), 0);
  EventKeyboard key;
  key.setKey('a');
  EXPECT_EQ(lose->eventHandler(&key), 1);
}

// What each key does here is in SceneKeysTest.cpp.
TEST_F(LoseTest, XGoesBackToTheTitlePage) {
  const int id = lose->getId();
  broadcastKey(NEXT_KEY);
  ASSERT_EQ(objectsOf<TitleScreen>().size(), 1u);
  EXPECT_EQ(objectsOf<TitleScreen>()[0]->getInstructions(), 0)
      << "the 'x' must not reach the new title";
  EXPECT_TRUE(inWorld(id));
  WorldManager::getInstance()->update();
  EXPECT_FALSE(inWorld(id));
  EXPECT_EQ(objectsOf<TitleScreen>().size(), 1u);
  EXPECT_FALSE(GameManager::getInstance()->getGameOver());
}

TEST_F(LoseTest, XThenZStartsANewGameFromTheStart) {
  broadcastKey(NEXT_KEY);
  WorldManager::getInstance()->update();
  broadcastKey(CHOOSE_KEY);
  WorldManager::getInstance()->update();
  const Player *party = nullptr;
  for (Object *object : worldObjects()) {
    if (const Player *p = dynamic_cast<const Player *>(object)) {
      party = p;
    }
  }
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(party->getLevel(), 1);
  EXPECT_EQ(party->getXP(), 0);
  EXPECT_EQ(party->getXPNeeded(), 10);
  EXPECT_EQ(party->getEncounters(), 0);
  for (int i = 0; i < PARTY_SIZE; ++i) {
    EXPECT_EQ(party->getHP(i), party->getMaxHP(i));
  }
  EXPECT_EQ(party->getMode(), MODE_DIALOGUE) << "the opening conversation plays again";
}

}  // namespace

#include "TitleScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogue.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "GameManager.h"
#include "Keys.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

using namespace scenetest;

int worldCount() { return WorldManager::getInstance()->getAllObjects().getCount(); }

class TitleScreenTest : public SceneTest {};

// ---- construction and keys ----

TEST_F(TitleScreenTest, OpensOnTheTitlePageNamedTitleScreen) {
  TitleScreen *title = new TitleScreen;
  EXPECT_EQ(title->getType(), "TitleScreen");
  EXPECT_EQ(title->getInstructions(), 0);
  EXPECT_EQ(worldCount(), 1);
}

TEST_F(TitleScreenTest, XFlipsBetweenThePagesAnyNumberOfTimes) {
  TitleScreen *title = new TitleScreen;
  const int expected[] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("press " + std::to_string(i + 1));
    keyToWorld(NEXT_KEY);
    EXPECT_EQ(title->getInstructions(), expected[i]);
  }
  EXPECT_EQ(worldCount(), 1);
}

TEST_F(TitleScreenTest, ZStartsANewGameFromEitherPage) {
  for (const int page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    testterm::clearWorld();
    TitleScreen *title = new TitleScreen;
    if (page == 1) {
      keyToWorld(NEXT_KEY);
    }
    ASSERT_EQ(title->getInstructions(), page);

    keyToWorld(CHOOSE_KEY);

    EXPECT_TRUE(objectsOf<TitleScreen>().empty()) << "the title screen is deleted in that frame";
    const std::vector<Player *> parties = objectsOf<Player>();
    ASSERT_EQ(parties.size(), 1u);
    EXPECT_EQ(parties[0]->getMode(), MODE_DIALOGUE);
    const std::vector<Dialogue *> talks = objectsOf<Dialogue>();
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0]->getIndex(), 0) << "the opening conversation, not moved on by the 'z'";
    EXPECT_EQ(worldCount(), 2);
    EXPECT_FALSE(GameManager::getInstance()->getGameOver());
  }
}

TEST_F(TitleScreenTest, EveryNewGameGetsAFreshParty) {
  new TitleScreen;
  keyToWorld(CHOOSE_KEY);
  Player *first = objectsOf<Player>().at(0);
  first->xpGain(10);
  first->setHP(0, 3);
  first->setEncounters(7);

  // As at the end of a game: the old party goes, a title screen comes back.
  WorldManager::getInstance()->mark_for_delete(first);
  new TitleScreen;
  WorldManager::getInstance()->update();
  keyToWorld(CHOOSE_KEY);

  const std::vector<Player *> parties = objectsOf<Player>();
  ASSERT_EQ(parties.size(), 1u);
  EXPECT_EQ(parties[0]->getLevel(), 1);
  EXPECT_EQ(parties[0]->getXP(), 0);
  EXPECT_EQ(parties[0]->getEncounters(), 0);
  EXPECT_EQ(parties[0]->getHP(0), 100);
  EXPECT_EQ(objectsOf<Dialogue>().size(), 1u);
}

// What each key does on either page is in SceneKeysTest.cpp.
TEST_F(TitleScreenTest, HandlesKeyboardEventsOnly) {
  TitleScreen *title = new TitleScreen;
  for (const int page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_EQ(title->getInstructions(), page);
    EventKeyboard key;
    key.setKey('a');
    EXPECT_EQ(title->eventHandler(&key), 1);
    EventStep step;
    EXPECT_EQ(title->eventHandler(&step), 0);
    keyToWorld(NEXT_KEY);
  }
}

// ---- the title page ----

// The banners as they are meant to look, with the key hints and the subtitle.
const char *const kTitlePage[] = {
    "####################################",
    "###  ##  ##      ##  ######     ####",
    "###  ##  ####  ####  ######  ##  ###",
    "###  ##  ####  ####  ######  ##  ###    Press 'Z' to start!",
    "###      ####  ####  ######  ##  ###    Press 'X' for instructions",
    "#### ## ###      ##      ##     ####    Press 'Q' at any time to quit",
    "####################################",
    "",
    "########################################################",
    "###    ####      ######  ##  ##      ##  ######      ###",
    "#####  ########  ######      ####  ####  ######  #######",
    "#####  ####      ###### #  # ####  ####  ######     ####",
    "#####  ####  ##########  ##  ####  ####  ######  #######",
    "###      ##      ######  ##  ##      ##      ##      ###",
    "########################################################",
    "",
    "############################",
    "###      ##      ##      ###",
    "#######  ##  ##  ##  #######",
    "#######  ##  ##  ##  #   ###",
    "###  ##  ##  ##  ##  ##  ###",
    "###      ##      ##      ###",
    "############################ (But with all the boring middle bits cut out!)",
    "",
};

TEST_F(TitleScreenTest, TitlePageLooksAsDrawn) {
  new TitleScreen;
  testterm::drawWorld();
  for (int y = 0; y < testterm::kRows; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y), padded(kTitlePage[y]));
  }
}

TEST_F(TitleScreenTest, EverythingIsBoldWhite) {
  TitleScreen *title = new TitleScreen;
  for (const int page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_EQ(title->getInstructions(), page);
    testterm::drawWorld();
    int drawn = 0;
    for (int y = 0; y < testterm::kRows; ++y) {
      for (int x = 0; x < testterm::kColumns; ++x) {
        if (testterm::charAt(x, y) != ' ') {
          ++drawn;
          EXPECT_EQ(testterm::colourAt(x, y), 7) << "at (" << x << ", " << y << ")";
          EXPECT_TRUE(testterm::boldAt(x, y)) << "at (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_GT(drawn, 0);
    keyToWorld(NEXT_KEY);
  }
}

// The rules every banner block keeps, checked on the screen.
struct BannerBlock {
  const char *name;
  int top;                 // first row
  int width;               // columns, from column 0
  std::vector<int> cells;  // first column of each letter cell
};

bool insideACell(const BannerBlock &block, int column) {
  for (const int first : block.cells) {
    if (column >= first && column < first + 6) {
      return true;
    }
  }
  return false;
}

TEST_F(TitleScreenTest, BannerBlocksKeepTheBlockLetterRules) {
  const BannerBlock blocks[] = {
      {"WILD", 0, 36, {3, 11, 19, 27}},
      {"12 MILE", 8, 56, {3, 11, 23, 31, 39, 47}},
      {"JOG", 16, 28, {3, 11, 19}},
  };
  new TitleScreen;
  testterm::drawWorld();

  for (const BannerBlock &block : blocks) {
    SCOPED_TRACE(block.name);
    // The widths follow from the cells: 3 edge + cells + gaps + 3 edge.
    const int last = block.cells.back();
    EXPECT_EQ(last + 6 + 3, block.width);

    for (int r = 0; r < 7; ++r) {
      const int y = block.top + r;
      const std::string row = testterm::row(y);
      SCOPED_TRACE("row " + std::to_string(y));
      // Exactly the block's width: its edge is '#', the next column is not part of it.
      EXPECT_EQ(row[block.width - 1], '#');
      EXPECT_EQ(row[block.width], ' ');
      for (int x = 0; x < block.width; ++x) {
        const char c = row[x];
        ASSERT_TRUE(c == '#' || c == ' ') << "column " << x;
        if (r == 0 || r == 6 || !insideACell(block, x)) {
          // Solid first and last rows, 3-column edges, gaps between cells.
          EXPECT_EQ(c, '#') << "column " << x;
        }
      }
    }
    // Every letter cell carries a letter cut into it.
    for (const int first : block.cells) {
      SCOPED_TRACE("cell at column " + std::to_string(first));
      int blanks = 0;
      for (int r = 1; r <= 5; ++r) {
        const std::string row = testterm::row(block.top + r);
        for (int x = first; x < first + 6; ++x) {
          blanks += row[x] == ' ' ? 1 : 0;
        }
      }
      EXPECT_GE(blanks, 8);
    }
  }
  // The rows between the blocks.
  EXPECT_EQ(testterm::row(7), std::string(80, ' '));
  EXPECT_EQ(testterm::row(15), std::string(80, ' '));
}

// ---- the instructions page ----

struct PlacedText {
  int x;
  int y;
  const char *text;
};

const PlacedText kInstructions[] = {
    {2, 0, "Controls:"},
    {3, 1, "Field:"},
    {4, 2, "Arrows to move"},
    {50, 2, "You: @"},
    {3, 3, "Battle:"},
    {50, 3, "Goal: X"},
    {4, 4, "Left and Right to change target"},
    {4, 5, "Up and Down to change selection"},
    {50, 5, "'Z' to start"},
    {4, 6, "'Z' to choose selection"},
    {50, 6, "'X' to return to title"},
    {3, 7, "Dialogue:"},
    {4, 9, "'X' to advance"},
    {2, 10, "Goal:"},
    {3, 11, "Make your way to the base of the flagpole for your fight with Varek."},
    {3, 12, "Enemies will appear as random encounters along the way"},
    {3, 13, "and fighting them allows you to level up for the final battle"},
    {2, 15, "Characters:"},
    {3, 16, "Brant: The strongest of the group, he deals lots of damage"},
    {4, 17, "Power: Strike hits with double attack power for an MP cost"},
    {3, 18, "Corin: The toughest of the group, he can take a lot of hits"},
    {4, 19, "Power: Rejuvenate restores the party's MP at the cost of his own"},
    {3, 20, "Maelis: A dark mage, focused on hurting many enemies at once"},
    {4, 21, "Power: Eruption hits with all enemies and deals extra damage for an MP cost"},
    {3, 22, "Tamsin: A healer who just wants to help"},
    {4, 23, "Power: Heal heals the entire party for an MP cost"},
};

TEST_F(TitleScreenTest, InstructionsPageHasEveryTextAtItsCellAndNothingElse) {
  new TitleScreen;
  keyToWorld(NEXT_KEY);
  testterm::drawWorld();

  // Lay the texts out on a blank screen and compare the whole screen.
  std::vector<std::string> expected(testterm::kRows, std::string(testterm::kColumns, ' '));
  for (const PlacedText &placed : kInstructions) {
    expected[placed.y].replace(placed.x, std::string(placed.text).size(), placed.text);
  }
  for (const PlacedText &placed : kInstructions) {
    SCOPED_TRACE(placed.text);
    EXPECT_EQ(testterm::row(placed.y).substr(placed.x, std::string(placed.text).size()),
              placed.text);
  }
  for (int y = 0; y < testterm::kRows; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(testterm::row(y), expected[y]);
  }
  EXPECT_EQ(testterm::row(8), std::string(80, ' '));
  EXPECT_EQ(testterm::row(14), std::string(80, ' '));
}

TEST_F(TitleScreenTest, SecondXShowsTheTitlePageAgain) {
  new TitleScreen;
  keyToWorld(NEXT_KEY);
  keyToWorld(NEXT_KEY);
  testterm::drawWorld();
  EXPECT_EQ(testterm::row(0), padded(kTitlePage[0]));
  EXPECT_EQ(testterm::row(22), padded(kTitlePage[22]));
}

}  // namespace

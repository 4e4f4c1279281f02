// Conversations and the field as a player sees them: the opening lines, the
// field with its flag and goal, walking, and the first encounter.
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "Pictures.h"
#include "Play.h"
#include "Scenes.h"

namespace e2e {
namespace {

const std::vector<std::string> kOpening = {
    "Brant: We gotta hurry, it's almost 3:00 p.m.",
    "Corin: I can't believe you're actually going to fight this guy.",
    "Brant: Of course I am. Now let's go, the flagpole is right over there.",
    "Tamsin: Are we even allowed to be here?",
    "Tamsin: I've heard this field is owned by the king.",
    "Maelis: Of course we're ****ing allowed on this ****ing field.",
    "Maelis: I'm tired of ****ing chatting, I want to go ****ing fight!",
};

class Field : public E2E {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitFor([](const Screen &s) { return sceneOf(s) == Scene::TitlePage; },
                             "the title page"));
  }
};

TEST_F(Field, OpeningConversationPlaysLineByLineThenTheFieldShows) {
  game.type("z");
  ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
  for (size_t i = 1; i < kOpening.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    game.type("x");
    ASSERT_TRUE(game.waitForRows(15, conversationRows(kOpening[i])));
    // Nothing but the rule, the line and the key cap.
    const Screen s = game.screen();
    for (int y : {0, 1, 2, 10, 14, 16, 17, 19, 23}) {
      EXPECT_EQ(s.row(y), std::string(kColumns, ' ')) << s.picture();
    }
  }
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kNewField));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Field, FieldIsDrawnBoldWhiteWithARedPennant) {
  ASSERT_TRUE(startNewGame(game));
  ASSERT_TRUE(game.waitForScreen(kNewField));
  const auto cells = game.cells();
  const Cell &pennant = cells[10][74];
  EXPECT_EQ(pennant.ch, '<');
  EXPECT_EQ(pennant.fg, 1) << "the pennant's colour";
  EXPECT_EQ(pennant.bg, 0);
  EXPECT_TRUE(pennant.bold);
  struct At {
    int x, y;
    char ch;
  };
  for (At at : {At{0, 20, '@'}, At{1, 1, 'L'}, At{7, 1, '1'}, At{1, 2, 'X'}, At{75, 10, '|'},
                At{75, 12, '|'}, At{75, 14, '|'}, At{74, 14, 'X'}}) {
    const Cell &c = cells[at.y][at.x];
    EXPECT_EQ(c.ch, at.ch) << "(" << at.x << "," << at.y << ")";
    EXPECT_TRUE((c.fg == 7 || c.fg == 15) && c.bg == 0 && c.bold)
        << "(" << at.x << "," << at.y << ") '" << c.ch << "' fg " << c.fg << " bg " << c.bg;
  }
}

TEST_F(Field, KeysOtherThanXLeaveAConversationAlone) {
  game.type("z");
  ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
  // Arrows must not walk the hidden party, nor letters advance the lines;
  // the closing 'x' shows they have all been read.
  game.type("XzZ Q");
  game.press({"Up", "Down", "Left", "Right", "Right", "Enter", "Escape"});
  game.type("x");
  ASSERT_TRUE(game.waitForRows(15, conversationRows(kOpening[1])));
  game.type(std::string(kOpening.size() - 1, 'x'));
  ASSERT_TRUE(game.waitForScreen(kNewField));  // the "@" still at (0,20)
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Field, QQuitsFromAConversation) {
  game.type("zxx");
  ASSERT_TRUE(game.waitForRows(15, conversationRows(kOpening[2])));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Field, QQuitsFromTheField) {
  ASSERT_TRUE(startNewGame(game));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(Field, ArrowsWalkOneCellAStepUntilTheFirstEncounter) {
  ASSERT_TRUE(startNewGame(game));
  // Encounters are random here; each step either moves the "@" by one cell or
  // starts the first encounter's conversation.
  struct Move {
    const char *key;
    int dx, dy;
  };
  const Move moves[] = {{"Up", 0, -1},   {"Right", 1, 0}, {"Right", 1, 0}, {"Down", 0, 1},
                        {"Left", -1, 0}, {"Up", 0, -1},   {"Up", 0, -1},   {"Right", 1, 0}};
  int x = 0;
  int y = 20;
  Screen s = game.screen();
  int steps = 0;
  for (int round = 0; round < 50 && sceneOf(s) == Scene::Field; ++round) {
    for (const Move &m : moves) {
      s = game.step(m.key);
      ++steps;
      if (sceneOf(s) != Scene::Field) {
        break;
      }
      x += m.dx;
      y += m.dy;
      const FieldView f = readField(s);
      ASSERT_EQ(f.x, x) << "after " << m.key << "\n" << s.picture();
      ASSERT_EQ(f.y, y) << "after " << m.key << "\n" << s.picture();
      ASSERT_EQ(s.row(1).substr(0, 9), " Level 1 ");
      ASSERT_EQ(s.row(2).substr(0, 10), " XP: 0/10 ");
    }
  }
  ASSERT_EQ(sceneOf(s), Scene::Dialogue) << "no encounter in " << steps << " steps\n"
                                         << s.picture();
  // The first encounter's conversation, then its battle.
  ASSERT_TRUE(game.waitForScreen(R"(















--------------------------------------------------------------------------------


Brant: Why can't we move?

                                                                           -
                                                                          |x|
                                                                           -)"));
  game.type("x");
  ASSERT_TRUE(game.waitForRows(15, conversationRows("Corin: Random encounter!")));
  game.type("x");
  ASSERT_TRUE(game.waitFor([](const Screen &shown) { return sceneOf(shown) == Scene::Battle; },
                           "the first battle"));
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace e2e

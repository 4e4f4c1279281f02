// The title screen as a player sees it: the block-letter banner with its
// hints, the instructions page, and the keys that flip, start and quit.
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "Pictures.h"
#include "Scenes.h"

namespace e2e {
namespace {

struct Banner {
  const char *word;
  int top;
  int width;
  std::vector<std::pair<int, int>> letterCells;  // first and last column of each letter
};

// WILD / 12 MILE / JOG, each a block of seven rows from column 0.
const Banner kBanners[] = {
    {"WILD", 0, 36, {{3, 8}, {11, 16}, {19, 24}, {27, 32}}},
    {"12 MILE", 8, 56, {{3, 8}, {11, 16}, {23, 28}, {31, 36}, {39, 44}, {47, 52}}},
    {"JOG", 16, 28, {{3, 8}, {11, 16}, {19, 24}}},
};

struct Placed {
  int x;
  int y;
  std::string text;
};

const Placed kTitleTexts[] = {
    {29, 22, "(But with all the boring middle bits cut out!)"},
    {40, 3, "Press 'Z' to start!"},
    {40, 4, "Press 'X' for instructions"},
    {40, 5, "Press 'Q' at any time to quit"},
};

// The letter shapes are the artist's; the rules of the block letters are not.
::testing::AssertionResult bannersFollowTheRules(const Screen &s) {
  for (const Banner &b : kBanners) {
    for (int r = 0; r < 7; ++r) {
      const std::string row = s.text(0, b.top + r, b.width);
      if (row.find_first_not_of("# ") != std::string::npos) {
        return ::testing::AssertionFailure()
               << b.word << " row " << r << " is not '#' and blanks: \"" << row << "\"\n"
               << s.picture();
      }
      if ((r == 0 || r == 6) && row != std::string(b.width, '#')) {
        return ::testing::AssertionFailure()
               << b.word << " row " << r << " is not solid: \"" << row << "\"\n"
               << s.picture();
      }
      for (int x = 0; x < b.width; ++x) {
        bool inLetter = false;
        for (const auto &cell : b.letterCells) {
          inLetter = inLetter || (x >= cell.first && x <= cell.second);
        }
        if (!inLetter && row[x] != '#') {
          return ::testing::AssertionFailure()
                 << b.word << " row " << r << " has a blank at column " << x
                 << ", outside every letter\n"
                 << s.picture();
        }
      }
    }
    for (const auto &cell : b.letterCells) {
      int blanks = 0;
      for (int r = 1; r <= 5; ++r) {
        for (int x = cell.first; x <= cell.second; ++x) {
          blanks += s.at(x, b.top + r) == ' ';
        }
      }
      if (blanks < 5) {
        return ::testing::AssertionFailure() << b.word << ": no letter cut at columns "
                                             << cell.first << "-" << cell.second << "\n"
                                             << s.picture();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The title page is the banners, the four texts and nothing else.
::testing::AssertionResult isTitlePage(const Screen &s) {
  ::testing::AssertionResult banners = bannersFollowTheRules(s);
  if (!banners) {
    return banners;
  }
  std::vector<std::string> expected(kRows, std::string(kColumns, ' '));
  for (const Banner &b : kBanners) {
    for (int r = 0; r < 7; ++r) {
      expected[b.top + r].replace(0, b.width, s.text(0, b.top + r, b.width));
    }
  }
  for (const Placed &t : kTitleTexts) {
    expected[t.y].replace(t.x, t.text.size(), t.text);
  }
  for (int y = 0; y < kRows; ++y) {
    if (s.row(y) != expected[y]) {
      std::string want = expected[y];
      want.erase(want.find_last_not_of(' ') + 1);
      return ::testing::AssertionFailure()
             << "title page row " << y << " should read\n   |" << want << "\n"
             << s.picture();
    }
  }
  return ::testing::AssertionSuccess();
}

class TitleScreen : public E2E {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitFor([](const Screen &s) { return sceneOf(s) == Scene::TitlePage; },
                             "the title page"));
    title = game.seen();
  }
  Screen title;
};

TEST_F(TitleScreen, TitlePageShowsTheBannerAndTheHints) {
  EXPECT_TRUE(isTitlePage(title));
  // Everything is drawn bold, white on black.
  const auto cells = game.cells();
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const Cell &c = cells[y][x];
      if (c.ch != ' ') {
        ASSERT_TRUE(c.bold && (c.fg == 7 || c.fg == 15) && c.bg == 0)
            << "cell (" << x << "," << y << ") '" << c.ch << "' fg " << c.fg << " bg " << c.bg
            << (c.bold ? " bold" : " not bold");
      }
    }
  }
}

TEST_F(TitleScreen, XFlipsToTheInstructionsAndBack) {
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  game.type("x");
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == title; }, "the title page again"));
  EXPECT_TRUE(isTitlePage(game.screen()));
}

TEST_F(TitleScreen, OtherKeysChangeNothingOnEitherPage) {
  // Upper-case letters, arrows and the rest, then an 'x' to show they were
  // all read: it must be the only key that did anything.
  const auto sendIgnoredKeys = [this] {
    game.type("XZQay1 ");
    game.press({"Up", "Down", "Left", "Right", "Enter", "Tab", "BSpace", "Escape"});
    game.sendBytes({0x00, 0x7f});
  };
  sendIgnoredKeys();
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  sendIgnoredKeys();
  game.type("x");
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == title; }, "the title page again"));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(TitleScreen, QQuitsFromTheTitlePage) { ASSERT_TRUE(game.quitCleanly()); }

TEST_F(TitleScreen, QQuitsFromTheInstructionsPage) {
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  ASSERT_TRUE(game.quitCleanly());
}

TEST_F(TitleScreen, ZStartsTheOpeningConversationFromEitherPage) {
  for (int flips : {0, 1, 2, 3}) {
    SCOPED_TRACE("after " + std::to_string(flips) + " flips");
    if (flips > 0) {
      ASSERT_TRUE(game.start());
    }
    ASSERT_TRUE(game.waitFor([](const Screen &s) { return sceneOf(s) == Scene::TitlePage; },
                             "the title page"));
    game.type(std::string(flips, 'x') + "z");
    ASSERT_TRUE(game.waitForScreen(kOpeningFirstLine));
    ASSERT_TRUE(game.quitCleanly());
  }
}

TEST_F(TitleScreen, KeyAfterZGoesToTheConversation) {
  // Sent together, 'z' and 'x' are read in two frames: the title screen is
  // gone before the 'x', which moves the conversation on by one line.
  game.type("zx");
  ASSERT_TRUE(game.waitForRows(
      15, conversationRows("Corin: I can't believe you're actually going to fight this guy.")));
  ASSERT_TRUE(game.quitCleanly());
}

}  // namespace
}  // namespace e2e

// Terminals of other sizes than the scenes are laid out for, and terminals
// resized under a running game: what fits is drawn, with a notice over it
// that names the size needed and the size there is; nothing crashes, the game
// goes on underneath, both drawing windows follow the new size, and at 80x24
// the notice is gone and a resize has done nothing to a scene.
#include <algorithm>
#include <string>
#include <vector>

#include "Pictures.h"
#include "Reliability.h"

namespace e2e {
namespace reliability {
namespace {

struct Size {
  int columns;
  int rows;
};

void PrintTo(const Size &size, std::ostream *out) { *out << size.columns << "x" << size.rows; }

std::string sizeLabel(const Size &size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// The notice over a terminal smaller than 80x24: a box of 40 columns in the
// middle, or, in a terminal narrower than that, its three lines alone from
// the left edge. Rows of {top row, left column, text}.
struct NoticeRow {
  int y;
  int x;
  std::string text;
};

std::vector<NoticeRow> notice(const Size &size) {
  const std::string lines[] = {"This terminal is too small.",
                               "needs 80x24, this is " + sizeLabel(size),
                               "Enlarge it to see the game."};
  std::vector<NoticeRow> rows;
  if (size.columns < 40) {
    const int top = std::max(0, (size.rows - 3) / 2);
    for (int i = 0; i < 3; ++i) {
      std::string text = lines[i];
      text.resize(size.columns, ' ');
      rows.push_back({top + i, 0, text});
    }
    return rows;
  }
  const int left = (size.columns - 40) / 2;
  const int top = std::max(0, (size.rows - 5) / 2);
  const std::string edge = "+" + std::string(38, '-') + "+";
  rows.push_back({top, left, edge});
  for (int i = 0; i < 3; ++i) {
    std::string text = "|" + std::string((38 - lines[i].size()) / 2, ' ') + lines[i];
    text.resize(39, ' ');
    rows.push_back({top + 1 + i, left, text + "|"});
  }
  rows.push_back({top + 4, left, edge});
  return rows;
}

// What a terminal of the given size shows of a full-size picture: its
// top-left corner, and over it the notice while the size is below 80x24.
std::vector<std::string> shownAt(const std::vector<std::string> &full, const Size &size) {
  std::vector<std::string> rows(kRows, std::string(kColumns, ' '));
  for (int y = 0; y < kRows && y < size.rows; ++y) {
    std::string want = y < static_cast<int>(full.size()) ? full[y] : "";
    want.resize(kColumns, ' ');
    rows[y].replace(0, size.columns, want.substr(0, std::min(size.columns, kColumns)));
  }
  if (size.columns < kColumns || size.rows < kRows) {
    for (const NoticeRow &row : notice(size)) {
      for (int i = 0; i < static_cast<int>(row.text.size()); ++i) {
        const int x = row.x + i;
        if (row.y < size.rows && row.y < kRows && x < size.columns && x < kColumns) {
          rows[row.y][x] = row.text[i];
        }
      }
    }
  }
  return rows;
}

// The screen is what shownAt says. Curses cannot always write a terminal's
// very last cell without scrolling, so that one cell is not compared.
bool showsCorner(const Screen &screen, const std::vector<std::string> &full, const Size &size) {
  const std::vector<std::string> want = shownAt(full, size);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      if (x == size.columns - 1 && y == size.rows - 1) {
        continue;
      }
      if (screen.at(x, y) != want[y][x]) {
        return false;
      }
    }
  }
  return true;
}

::testing::AssertionResult waitForCorner(GameTerminal &game, const std::vector<std::string> &full,
                                         const Size &size, const std::string &what) {
  ::testing::AssertionResult shown =
      game.waitFor([&](const Screen &s) { return showsCorner(s, full, size); },
                   what + " cut to " + sizeLabel(size) + ", with the notice");
  if (!shown) {
    std::string rows;
    const std::vector<std::string> want = shownAt(full, size);
    for (int y = 0; y < size.rows && y < kRows; ++y) {
      rows += want[y].substr(0, std::min(size.columns, kColumns)) + "\n";
    }
    return shown << "\nexpected:\n" << rows;
  }
  return shown;
}

std::vector<std::string> rowsOf(const Screen &screen) {
  std::vector<std::string> rows;
  for (int y = 0; y < kRows; ++y) {
    rows.push_back(screen.row(y));
  }
  return rows;
}

// The whole picture stays as it was over many frames: each of the two
// windows, shown on alternate frames, has the full size. A game that sees the
// last resize late (a loaded machine) repaints once more, and tmux may catch
// that repaint half done; so one change that heals is forgiven, and then the
// picture must hold for the whole span. A window of the wrong size shows on
// every other frame and never holds.
// The picture must not change for kHoldLooks looks, kHoldLookMs apart.
constexpr int kHoldLooks = 12;
constexpr int kHoldLookMs = 15;
// The time one change is given to heal, on an ordinary machine.
constexpr int kHealMs = 1000;

::testing::AssertionResult holdsOnce(GameTerminal &game, const Screen &picture, Screen &seen,
                                     int &at) {
  for (int i = 0; i < kHoldLooks; ++i) {
    const Screen now = game.screen();
    if (now != picture) {
      seen = now;
      at = i * kHoldLookMs;
      return ::testing::AssertionFailure();
    }
    pauseMs(kHoldLookMs);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult holds(GameTerminal &game, const Screen &picture) {
  Screen seen;
  int at = 0;
  bool back = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (holdsOnce(game, picture, seen, at)) {
      return ::testing::AssertionSuccess();
    }
    back = static_cast<bool>(game.waitFor([&picture](const Screen &s) { return s == picture; },
                                          "the picture whole again", kHealMs));
    if (!back) {
      break;
    }
  }
  return ::testing::AssertionFailure()
         << "the picture changed " << at << " ms after it was whole (terminal " << paneSize(game)
         << ", "
         << (back ? "whole again once, then changed again" : "not whole again in the time to heal")
         << "):\n"
         << seen.picture() << "expected:\n"
         << picture.picture();
}

class SmallTerminal : public E2E, public ::testing::WithParamInterface<Size> {};

TEST_P(SmallTerminal, PlaysWhatFitsThenTheFullSceneWhenEnlarged) {
  const Size size = GetParam();
  ASSERT_TRUE(resizeTerminal(game, size.columns, size.rows));
  ASSERT_EQ(paneSize(game), sizeLabel(size));
  ASSERT_TRUE(game.start());

  game.type("x");
  ASSERT_TRUE(waitForCorner(game, pictureRows(kInstructionsPage), size, "the instructions"));
  game.type("xz");
  ASSERT_TRUE(waitForCorner(game, pictureRows(kOpeningFirstLine), size, "the first line"));
  game.type("xxxxxxx");
  ASSERT_TRUE(waitForCorner(game, pictureRows(kNewField), size, "the new field"));

  ASSERT_TRUE(resizeTerminal(game, kColumns, kRows));
  letTheResizeRepaint();
  ASSERT_TRUE(game.waitForScreen(kNewField)) << "the field at full size after " << sizeLabel(size);
  const Screen field = game.seen();
  ASSERT_TRUE(holds(game, field));
  EXPECT_NE(game.step("Right"), field) << "a step on the field did nothing";
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         ::testing::Values(Size{40, 12}, Size{79, 23}, Size{1, 1}, Size{80, 3},
                                           Size{12, 24}),
                         [](const ::testing::TestParamInfo<Size> &instance) {
                           return "Size" + sizeLabel(instance.param);
                         });

// The notice in a 40x12 terminal, as a player sees it: over the corner of
// the instructions page, which the game went on to under it. At 80x24 the
// notice is gone and the page is whole, as in a terminal never small.
const char *const kInstructionsAt40x12WithNotice = R"(
  Controls:
   Field:
    Arrows to move
+--------------------------------------+
|     This terminal is too small.      |
|      needs 80x24, this is 40x12      |
|     Enlarge it to see the game.      |
+--------------------------------------+

    'X' to advance
  Goal:
   Make your way to the base of the flag)";

TEST_F(E2E, NoticeAt40x12NamesBothSizesTheGameGoesOnAndAt80x24ItIsGone) {
  ASSERT_TRUE(resizeTerminal(game, 40, 12));
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return s.contains("needs 80x24, this is 40x12"); },
                           "the notice on the title page"));
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsAt40x12WithNotice));
  const auto cells = game.cells();
  EXPECT_TRUE(cells[5][7].bold && cells[5][7].ch == 'n') << "the notice is drawn as the rest";

  ASSERT_TRUE(resizeTerminal(game, kColumns, kRows));
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  const Screen page = game.seen();
  ASSERT_TRUE(holds(game, page));
  ASSERT_FALSE(page.contains("too small"));

  // And again, back and forth: the notice follows the size it names.
  ASSERT_TRUE(resizeTerminal(game, 79, 24));
  ASSERT_TRUE(
      waitForCorner(game, pictureRows(kInstructionsPage), Size{79, 24}, "the instructions"));
  ASSERT_TRUE(resizeTerminal(game, kColumns, kRows));
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  game.type("x");
  ASSERT_TRUE(
      game.waitFor([](const Screen &s) { return isScene(s, Scene::TitlePage); }, "the title page"));
  ASSERT_TRUE(game.quitCleanly());
  EXPECT_TRUE(wellFormedLog(game.log()));
}

const char *liveKey(Scene scene) {
  switch (scene) {
    case Scene::Field:
      return "Right";
    case Scene::Battle:
      return "Down";
    default:
      return "x";
  }
}

// Each scene through a series of resizes; after each the scene is the same.
class Resize : public E2E, public ::testing::WithParamInterface<Scene> {};

TEST_P(Resize, ChangesNothingInTheSceneAndBothWindowsFollow) {
  const Scene scene = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, scene));
  const Screen before = game.settle(game.screen());
  ASSERT_TRUE(isScene(before, scene)) << before.picture();
  const std::vector<std::string> full = rowsOf(before);

  const std::vector<std::vector<Size>> rounds = {
      {{40, 12}},
      {{1, 1}},
      {{100, 30}},
      {{79, 24}, {80, 23}},
      // A storm of resizes faster than the frames.
      {{30, 10}, {90, 40}, {2, 2}, {60, 20}, {81, 25}, {10, 5}, {120, 50}, {70, 22}}};
  for (const std::vector<Size> &round : rounds) {
    for (const Size &size : round) {
      ASSERT_TRUE(resizeTerminal(game, size.columns, size.rows));
      if (round.size() <= 2) {
        ASSERT_TRUE(waitForCorner(game, full, size, sceneName(scene)));
      }
    }
    ASSERT_TRUE(resizeTerminal(game, kColumns, kRows));
    // A frame drawn across tmux's own cut of the old picture may be torn. A
    // few frames on, the picture must be whole and stay so.
    letTheResizeRepaint();
    const std::string after = sizeLabel(round.back());
    ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s == before; },
                             std::string(sceneName(scene)) + " whole again after " + after))
        << "before:\n"
        << before.picture();
    ASSERT_TRUE(holds(game, before)) << "after " << after;
  }
  ASSERT_TRUE(game.running());
  const Screen moved = game.step(liveKey(scene));
  EXPECT_NE(moved, before) << "'" << liveKey(scene) << "' did nothing after the resizes";
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Resize,
                         ::testing::Values(Scene::TitlePage, Scene::Instructions, Scene::Dialogue,
                                           Scene::Field, Scene::Battle, Scene::GameOver),
                         [](const ::testing::TestParamInfo<Scene> &instance) {
                           std::string label;
                           for (const char *c = sceneName(instance.param); *c != '\0'; ++c) {
                             if (*c != ' ') {
                               label += *c;
                             }
                           }
                           return label;
                         });

// LINES and COLUMNS left in the environment (stale, or made up) say nothing
// of the terminal: the game plays at the terminal's own size.
class SizeInTheEnvironment : public E2E, public ::testing::WithParamInterface<int> {};

TEST_P(SizeInTheEnvironment, IsIgnoredAndTheGamePlaysAtTheTerminalsSize) {
  const std::string size = std::to_string(GetParam());
  game.addGameEnv("LINES", size);
  game.addGameEnv("COLUMNS", size);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(
      game.waitFor([](const Screen &s) { return isScene(s, Scene::TitlePage); }, "the title page"));
  game.type("x");
  ASSERT_TRUE(game.waitForScreen(kInstructionsPage));
  ASSERT_TRUE(game.quitCleanly());
  EXPECT_TRUE(wellFormedLog(game.log()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeInTheEnvironment, ::testing::Values(100000, 30000, 10),
                         [](const ::testing::TestParamInfo<int> &instance) {
                           return "LinesAndColumns" + std::to_string(instance.param);
                         });

}  // namespace
}  // namespace reliability
}  // namespace e2e

// NO_COLOR: set to anything but "", the game draws as on a terminal without
// colours, everything bold in the terminal's own colour; set to "" or unset,
// it changes nothing.
#include <string>

#include "GameTerminal.h"
#include "Pictures.h"
#include "Play.h"

namespace e2e {
namespace {

struct Setting {
  const char *name;
  const char *value;  // NO_COLOR in the game's environment, or nullptr for none
  bool coloured;
};

void PrintTo(const Setting &setting, std::ostream *out) { *out << setting.name; }

const Setting kSettings[] = {
    {"Set", "1", false},
    {"SetToAWord", "yes", false},
    {"Empty", "", true},
    {"Unset", nullptr, true},
};

class NoColour : public E2E, public ::testing::WithParamInterface<Setting> {};

TEST_P(NoColour, DecidesWhetherTheFieldHasItsRedPennant) {
  const Setting setting = GetParam();
  if (setting.value != nullptr) {
    game.addGameEnv("NO_COLOR", setting.value);
  }
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(startNewGame(game));
  ASSERT_TRUE(game.waitForScreen(kNewField)) << "the same picture, whatever the colours";

  const auto cells = game.cells();
  const Cell &pennant = cells[10][74];
  ASSERT_EQ(pennant.ch, '<');
  EXPECT_TRUE(pennant.bold);
  EXPECT_EQ(pennant.fg, setting.coloured ? 1 : -1) << "the pennant's colour";
  // Every other character: white on black, or the terminal's own colours.
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const Cell &c = cells[y][x];
      if (c.ch == ' ' || (x == 74 && y == 10)) {
        continue;
      }
      const bool white = (c.fg == 7 || c.fg == 15) && c.bg == 0;
      const bool plain = c.fg == -1 && c.bg == -1;
      ASSERT_TRUE(c.bold && (setting.coloured ? white : plain))
          << "(" << x << "," << y << ") '" << c.ch << "' fg " << c.fg << " bg " << c.bg
          << (c.bold ? " bold" : " not bold");
    }
  }
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(Settings, NoColour, ::testing::ValuesIn(kSettings), RowName());

}  // namespace
}  // namespace e2e

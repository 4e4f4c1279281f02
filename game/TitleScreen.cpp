/*
 * Draws one of two fixed text pages and turns key presses into a page flip, a new game or the end
 * of the game. Both pages are tables of strings with their cell positions, and every string
 * reaches the screen through drawText. The instructions field is the state that links input to
 * output: kbd changes it and draw reads it, so a flip shows at the next draw.
 */
#include "TitleScreen.h"

#include "EventKeyboard.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "Keys.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

// Also the array size drawBanner accepts. A block with more rows does not compile, but one with
// fewer does, leaving null pointers at its end.
constexpr int kBannerRows = 7;  // every block: a solid row, five letter rows, a solid row

// The title in block letters, cut as blanks into '#'. Rows 7 and 15 stay empty.
// clang-format off
constexpr const char *kWild[kBannerRows] = {
    "####################################",
    "###  ##  ##      ##  ######     ####",
    "###  ##  ####  ####  ######  ##  ###",
    "###  ##  ####  ####  ######  ##  ###",
    "###      ####  ####  ######  ##  ###",
    "#### ## ###      ##      ##     ####",
    "####################################",
};
constexpr const char *kTwelveMile[kBannerRows] = {
    "########################################################",
    "###    ####      ######  ##  ##      ##  ######      ###",
    "#####  ########  ######      ####  ####  ######  #######",
    "#####  ####      ###### #  # ####  ####  ######     ####",
    "#####  ####  ##########  ##  ####  ####  ######  #######",
    "###      ##      ######  ##  ##      ##      ##      ###",
    "########################################################",
};
constexpr const char *kJog[kBannerRows] = {
    "############################",
    "###      ##      ##      ###",
    "#######  ##  ##  ##  #######",
    "#######  ##  ##  ##  #   ###",
    "###  ##  ##  ##  ##  ##  ###",
    "###      ##      ##      ###",
    "############################",
};
// clang-format on

constexpr int kWildTop = 0;
constexpr int kTwelveMileTop = 8;
// Each top is the previous one plus seven rows and an empty one: 0 + 7 + 1 = 8, then 8 + 7 + 1 =
// 16. This last block ends on row 22.
constexpr int kJogTop = 16;

struct PlacedText {
  int x;
  int y;
  const char *text;
};

// Placed clear of the blocks: kWild is 36 columns wide, so the hints start at 40; kJog is 28 wide,
// so the line beside its bottom row starts at 29.
constexpr PlacedText kTitleTexts[] = {
    {29, 22, "(But with all the boring middle bits cut out!)"},
    {40, 3, "Press 'Z' to start!"},
    {40, 4, "Press 'X' for instructions"},
    {40, 5, "Press 'Q' at any time to quit"},
};

// Headings at column 2, descriptions at 3, items at 4, the key summary at 50.
constexpr PlacedText kInstructionTexts[] = {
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

void drawText(const PlacedText &placed) {
  GraphicsManager::getInstance()->drawString(Position(placed.x, placed.y), placed.text,
                                             LEFT_JUSTIFIED, COLOUR_WHITE);
}

// Taking the array by reference keeps its length in the type, so the loop bound always matches the
// table.
void drawBanner(const char *const (&rows)[kBannerRows], int top) {
  for (int i = 0; i < kBannerRows; ++i) {
    drawText(PlacedText{0, top + i, rows[i]});
  }
}

}  // namespace

TitleScreen::TitleScreen() : instructions(0) { setType("TitleScreen"); }

// Returns 1 for every keyboard event, even a key that kbd ignores, and 0 for other events.
int TitleScreen::eventHandler(Event *event) {
  if (event->getType() == KEYBOARD_EVENT) {
    // The cast is unchecked and relies on the type test above.
    kbd(static_cast<EventKeyboard *>(event));
    return 1;
  }
  return 0;
}

void TitleScreen::kbd(EventKeyboard *event) {
  switch (event->getKey()) {
    case NEXT_KEY:
      instructions = instructions == 0 ? 1 : 0;
      break;
    // Works from either page, since instructions is not consulted.
    case CHOOSE_KEY:
      new Player;  // the world owns it; it starts the opening conversation itself
      // Not deleted here, because this object's own eventHandler is still running and has yet to
      // return.
      WorldManager::getInstance()->mark_for_delete(this);
      break;
    case QUIT_KEY:
      GameManager::getInstance()->setGameOver(true);
      break;
    default:
      break;  // upper-case letters included
  }
}

void TitleScreen::draw() {
  if (instructions == 0) {
    drawTitlePage();
  } else {
    drawInstructionsPage();
  }
}

int TitleScreen::getInstructions() const { return instructions; }

void TitleScreen::drawTitlePage() const {
  drawBanner(kWild, kWildTop);
  drawBanner(kTwelveMile, kTwelveMileTop);
  drawBanner(kJog, kJogTop);
  for (const PlacedText &placed : kTitleTexts) {
    drawText(placed);
  }
}

// The last entry sits on row 23, the bottom of a 24-row terminal, so an added line needs a free
// row such as 8 or 14.
void TitleScreen::drawInstructionsPage() const {
  for (const PlacedText &placed : kInstructionTexts) {
    drawText(placed);
  }
}

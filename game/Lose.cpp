/*
 * Replaces a lost battle with a game-over banner and waits for a key. replaceBattle() is the way
 * in from a battle: it makes the screen and marks the battle and the party for deletion. From
 * there kbd() either ends the game or puts a new title screen in this one's place.
 */
#include "Lose.h"

#include "EventKeyboard.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "Keys.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

// These are screen coordinates, not offsets from the object's position. The banner ends at row 15,
// so the hints at 17 and 18 leave one row blank.
constexpr int kBannerColumn = 15;
constexpr int kHintColumn = 30;  // the hints' middle
constexpr int kRestartRow = 17;
constexpr int kQuitRow = 18;

// Each row carries its own number, so the gap between the two words needs no empty entries.
struct BannerRow {
  int row;
  const char *text;
};

// GAME over OVER, cut as blanks into solid blocks; rows 7 and 8 stay empty.
// One row of the picture per line:
// clang-format off
const BannerRow kBanner[] = {
    {0, "####################################"},
    {1, "###      ##      ##  ##  ##      ###"},
    {2, "###  ######  ##  ##      ##  #######"},
    {3, "###  #   ##      ## #  # ##     ####"},
    {4, "###  ##  ##  ##  ## #### ##  #######"},
    {5, "###      ##  ##  ## #### ##      ###"},
    {6, "####################################"},
    {9, "####################################"},
    {10, "###      ## #### ##      ##     ####"},
    {11, "###  ##  ## #### ##  ######   #  ###"},
    {12, "###  ##  ### ## ###     ###     ####"},
    {13, "###  ##  ### ## ###  ######  ##  ###"},
    {14, "###      ####  ####      ##  ##  ###"},
    {15, "####################################"},
};
// clang-format on

}  // namespace

Lose::Lose() { setType("Lose"); }

// The caller may still be running inside the battle being replaced: BossBattle::nextTurn() writes
// its own members after this returns. The battle must therefore be marked here and not deleted on
// the spot. Deleting the party also ends its running conversations, through ~Player.
void Lose::replaceBattle(Object *battle, Object *party) {
  new Lose;  // the world owns it
  WorldManager *const world = WorldManager::getInstance();
  world->mark_for_delete(battle);
  world->mark_for_delete(party);
}

int Lose::eventHandler(Event *event) {
  if (event->getType() != KEYBOARD_EVENT) {
    return 0;
  }
  kbd(static_cast<EventKeyboard *>(event));
  return 1;
}

void Lose::kbd(EventKeyboard *event) {
  switch (event->getKey()) {
    case QUIT_KEY:
      GameManager::getInstance()->setGameOver(true);
      break;
    case NEXT_KEY:
      new TitleScreen;  // the world owns it
      // Only this screen is left to remove, as replaceBattle() has already marked the old battle
      // and party.
      WorldManager::getInstance()->mark_for_delete(this);
      break;
    default:
      break;
  }
}

void Lose::draw() {
  GraphicsManager *graphics = GraphicsManager::getInstance();
  for (const BannerRow &line : kBanner) {
    graphics->drawString(Position(kBannerColumn, line.row), line.text, LEFT_JUSTIFIED,
                         COLOUR_WHITE);
  }
  graphics->drawString(Position(kHintColumn, kRestartRow), "'X' to restart", CENTER_JUSTIFIED,
                       COLOUR_WHITE);
  graphics->drawString(Position(kHintColumn, kQuitRow), "'Q' to quit", CENTER_JUSTIFIED,
                       COLOUR_WHITE);
}

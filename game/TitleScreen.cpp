// PLACEHOLDER: replaced by the real scene.
#include "TitleScreen.h"
#include "EventKeyboard.h"
#include "GameManager.h"
TitleScreen::TitleScreen() : instructions(0) {}
int TitleScreen::eventHandler(Event *e) {
  if (e->getType() == "__keyboard__") { kbd(static_cast<EventKeyboard *>(e)); return 1; }
  return 0;
}
void TitleScreen::draw() {}
void TitleScreen::kbd(EventKeyboard *e) { if (e->getKey() == 'q') GameManager::getInstance()->setGameOver(true); }
int TitleScreen::getInstructions() const { return instructions; }

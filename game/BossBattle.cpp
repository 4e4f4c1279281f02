// PLACEHOLDER: replaced by the real scene.
#include "BossBattle.h"
BossBattle::BossBattle(Player *party) : selection(0), turn(0), target(0), player(party) {}
int BossBattle::eventHandler(Event *) { return 0; }
void BossBattle::draw() {}
void BossBattle::kbd(EventKeyboard *) {}
void BossBattle::castSpell() {}
void BossBattle::attack() {}
void BossBattle::nextTurn() {}

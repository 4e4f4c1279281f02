// PLACEHOLDER: replaced by the real scene.
#include "Battle.h"
Battle::Battle(Player *party) : selection(0), turn(0), target(0), player(party) {}
int Battle::eventHandler(Event *) { return 0; }
void Battle::draw() {}
void Battle::kbd(EventKeyboard *) {}
void Battle::castSpell() {}
void Battle::attack() {}
void Battle::nextTurn() {}
void Battle::changeTarget(int) {}

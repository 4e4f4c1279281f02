// PLACEHOLDER: replaced by the real scene.
#include "Dialogue.h"
Dialogue::Dialogue(Player *p, int start, int action) : index(start), endAction(action), player(p) {}
Dialogue::~Dialogue() {}
int Dialogue::eventHandler(Event *) { return 0; }
void Dialogue::draw() {}
void Dialogue::kbd(EventKeyboard *) {}
void Dialogue::advance() {}
int Dialogue::getIndex() const { return index; }
void Dialogue::detachPlayer() { player = nullptr; }

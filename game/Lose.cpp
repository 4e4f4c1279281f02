// PLACEHOLDER: replaced by the real scene.
#include "Lose.h"
Lose::Lose() {}
int Lose::eventHandler(Event *) { return 0; }
void Lose::draw() {}
void Lose::kbd(EventKeyboard *) {}

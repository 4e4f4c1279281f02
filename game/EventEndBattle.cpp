/*
 * Stamps the event with the type that Player::eventHandler matches to run endBattle().
 */
#include "EventEndBattle.h"

EventEndBattle::EventEndBattle() { setType(END_BATTLE_EVENT); }

#include "EventEndBattle.h"

EventEndBattle::EventEndBattle() { setType("__endBattle__"); }

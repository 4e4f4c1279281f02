#ifndef EVENTENDBATTLE_H
#define EVENTENDBATTLE_H

#include "Event.h"

constexpr const char *END_BATTLE_EVENT = "__endBattle__";

// END_BATTLE_EVENT: broadcast by a battle scene when its fight is won or run from.
class EventEndBattle : public Event {
 public:
  EventEndBattle();
};

#endif

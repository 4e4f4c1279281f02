#ifndef EVENTENDBATTLE_H
#define EVENTENDBATTLE_H

#include "Event.h"

// "__endBattle__": broadcast by a battle scene when its fight is won or run from.
class EventEndBattle : public Event {
 public:
  EventEndBattle();
};

#endif

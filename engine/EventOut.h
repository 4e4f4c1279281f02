#ifndef EVENTOUT_H
#define EVENTOUT_H

#include "Event.h"

// "__out__": a defined type that nothing sends (the world has no bounds).
class EventOut : public Event {
 public:
  EventOut();
};

#endif

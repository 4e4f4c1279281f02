#ifndef EVENTOUT_H
#define EVENTOUT_H

#include "Event.h"

constexpr const char *OUT_EVENT = "__out__";

// OUT_EVENT: a defined type that nothing sends (the world has no bounds).
class EventOut : public Event {
 public:
  EventOut();
};

#endif

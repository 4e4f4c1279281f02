#ifndef EVENTSTEP_H
#define EVENTSTEP_H

#include "Event.h"

constexpr const char *STEP_EVENT = "__step__";

// STEP_EVENT: broadcast by the game loop once per frame, with step count 0.
class EventStep : public Event {
 public:
  EventStep();

  void setStepCount(int count);
  int getStepCount() const;

 private:
  int stepCount;  // a frame number; 0 unless set
};

#endif

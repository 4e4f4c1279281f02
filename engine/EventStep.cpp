#include "EventStep.h"

EventStep::EventStep() : stepCount(0) { setType(STEP_EVENT); }

void EventStep::setStepCount(int count) { stepCount = count; }

int EventStep::getStepCount() const { return stepCount; }

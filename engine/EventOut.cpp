#include "EventOut.h"

EventOut::EventOut() { setType("__out__"); }

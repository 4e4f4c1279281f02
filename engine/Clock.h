#ifndef CLOCK_H
#define CLOCK_H

#include <ctime>

// Millisecond stopwatch on the real-time clock. Instants are compared in whole
// milliseconds (seconds * 1000 + nanoseconds / 1000000).
class Clock {
 public:
  Clock();  // starts now and logs the starting time

  // ms since the last delta (or creation), and restarts; -1 if time ran backwards
  long delta();
  long split() const;  // ms since the last delta (or creation); -1 if time ran backwards

 private:
  timespec lastTime;  // creation, or the last delta()
};

#endif

#ifndef CLOCK_H
#define CLOCK_H

#include <cstdint>
#include <ctime>

class TimeSource;

// Millisecond stopwatch on the real-time clock. Instants are compared in whole
// milliseconds (seconds * 1000 + nanoseconds / 1000000), counted in 64 bits
// whatever the width of time_t and long.
class Clock {
 public:
  Clock();  // on the system's clock; starts now and logs the starting time
  explicit Clock(TimeSource &timeSource);  // on that source, which outlives it

  // ms since the last delta (or creation), and restarts; -1 if time ran backwards
  std::int64_t delta();
  std::int64_t split() const;  // ms since the last delta (or creation); -1 if time ran backwards

 private:
  TimeSource *source;  // where "now" comes from
  timespec lastTime;   // creation, or the last delta()
};

#endif

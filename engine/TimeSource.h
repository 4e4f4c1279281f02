#ifndef TIMESOURCE_H
#define TIMESOURCE_H

#include <cstdint>
#include <ctime>

// The real-time clock and the sleep that time the game loop. The loop and its
// Clock reach them only through a TimeSource, so a test can put one of its
// own in their place and count frames and sleeps instead of timing them.
class TimeSource {
 public:
  TimeSource() = default;
  virtual ~TimeSource() = default;
  TimeSource(const TimeSource &) = delete;
  TimeSource &operator=(const TimeSource &) = delete;

  // The one the game runs on: clock_gettime(CLOCK_REALTIME) and nanosleep.
  static TimeSource &system();

  virtual timespec now();  // the real-time clock
  // Sleeps that long; an interrupted sleep (a signal) is not resumed.
  virtual void sleep(std::int64_t nanoseconds);
};

#endif

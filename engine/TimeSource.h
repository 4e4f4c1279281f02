#ifndef TIMESOURCE_H
#define TIMESOURCE_H

#include <cstdint>
#include <ctime>

// The clocks and the sleep that time the game loop and the input's reading.
// The loop, its Clock and the input manager reach them only through a
// TimeSource, so a test can put one of its own in their place and count
// frames, sleeps and reads instead of timing them.
class TimeSource {
 public:
  TimeSource() = default;
  virtual ~TimeSource() = default;
  TimeSource(const TimeSource &) = delete;
  TimeSource &operator=(const TimeSource &) = delete;

  // The one the game runs on: clock_gettime (CLOCK_REALTIME and
  // CLOCK_MONOTONIC) and nanosleep.
  static TimeSource &system();

  virtual timespec now();  // the real-time clock
  // The monotonic clock in nanoseconds, in 64 bits (a 32-bit long holds only
  // about two seconds of them): for spans that a clock set back must not
  // stretch.
  virtual std::int64_t monotonicNs();
  // Sleeps that long; an interrupted sleep (a signal) is not resumed.
  virtual void sleep(std::int64_t nanoseconds);
};

#endif

#ifndef HELDTIME_H
#define HELDTIME_H

#include <cstdint>
#include <ctime>
#include <functional>

#include "TimeSource.h"

// A clock that stands still until the test moves it (the real-time and the
// monotonic clock are both this one), and a sleep that only moves it on by
// the time asked and says so: the game loop's and the input's timing
// counted, never timed.
class HeldTime : public TimeSource {
 public:
  timespec now() override { return time; }
  // The held time, then moved on by stepPerReading: a clock that passes a
  // fixed time for every look at it.
  std::int64_t monotonicNs() override {
    const std::int64_t held =
        static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
    advance(stepPerReading);
    return held;
  }
  void sleep(std::int64_t nanoseconds) override {
    if (onSleep) {
      onSleep(nanoseconds);
    }
    advance(nanoseconds);
  }

  // seconds as 64 bits, so that a table of times compiles where time_t is 32
  void set(std::int64_t seconds, long nanoseconds) {
    time.tv_sec = static_cast<std::time_t>(seconds);
    time.tv_nsec = nanoseconds;
  }
  // by a negative amount too: the clock set back
  void advance(std::int64_t nanoseconds) {
    const std::int64_t total =
        static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec + nanoseconds;
    set(total / kNanosecondsPerSecond, static_cast<long>(total % kNanosecondsPerSecond));
  }
  void advanceMs(std::int64_t milliseconds) { advance(milliseconds * 1000000); }

  std::function<void(std::int64_t)> onSleep;  // told of every sleep, in nanoseconds
  std::int64_t stepPerReading = 0;            // nanoseconds, see monotonicNs()

 private:
  static constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
  timespec time = {1000, 0};
};

#endif

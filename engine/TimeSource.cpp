#include "TimeSource.h"

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
}  // namespace

TimeSource &TimeSource::system() {
  // No state of its own: the system's clock and sleep are behind it.
  static TimeSource real;
  return real;
}

timespec TimeSource::now() {
  timespec t = {};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

std::int64_t TimeSource::monotonicNs() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

void TimeSource::sleep(std::int64_t nanoseconds) {
  if (nanoseconds <= 0) {
    return;
  }
  // Split so that the nanoseconds field, a long, only ever holds less than a
  // second, even where long is 32 bits.
  timespec pause = {};
  pause.tv_sec = static_cast<std::time_t>(nanoseconds / kNanosecondsPerSecond);
  pause.tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
  nanosleep(&pause, nullptr);
}

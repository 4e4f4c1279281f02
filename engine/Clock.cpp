#include "Clock.h"

#include "LogManager.h"
#include "TimeSource.h"

namespace {
// 64 bits before the multiplication: a 32-bit time_t times 1000 overflows.
std::int64_t milliseconds(const timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

Clock::Clock() : Clock(TimeSource::system()) {}

Clock::Clock(TimeSource &timeSource) : source(&timeSource), lastTime() {
  LogManager *log = LogManager::getInstance();
  lastTime = source->now();
  // All the seconds, also past 2038, when they no longer fit in an int.
  log->writeLog("clock initialized, starting time is: %lld",
                static_cast<long long>(lastTime.tv_sec));
}

std::int64_t Clock::delta() {
  const std::int64_t before = milliseconds(lastTime);
  lastTime = source->now();
  const std::int64_t elapsed = milliseconds(lastTime) - before;
  if (elapsed < 0) {
    LogManager::getInstance()->writeLog(
        "Warning! Clock::delta calculated a negative elapsed time!");
    return -1;
  }
  return elapsed;
}

std::int64_t Clock::split() const {
  const std::int64_t elapsed = milliseconds(source->now()) - milliseconds(lastTime);
  if (elapsed < 0) {
    LogManager::getInstance()->writeLog(
        "Warning! Clock::split calculated a negative elapsed time!");
    return -1;
  }
  return elapsed;
}

#include "Clock.h"

#include "LogManager.h"

namespace {
long milliseconds(const timespec &t) {
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

Clock::Clock() : lastTime() {
  LogManager *log = LogManager::getInstance();
  clock_gettime(CLOCK_REALTIME, &lastTime);
  // All the seconds, also past 2038, when they no longer fit in an int.
  log->writeLog("clock initialized, starting time is: %lld",
                static_cast<long long>(lastTime.tv_sec));
}

long Clock::delta() {
  const long before = milliseconds(lastTime);
  clock_gettime(CLOCK_REALTIME, &lastTime);
  const long elapsed = milliseconds(lastTime) - before;
  if (elapsed < 0) {
    LogManager::getInstance()->writeLog(
        "Warning! Clock::delta calculated a negative elapsed time!");
    return -1;
  }
  return elapsed;
}

long Clock::split() const {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const long elapsed = milliseconds(now) - milliseconds(lastTime);
  if (elapsed < 0) {
    LogManager::getInstance()->writeLog(
        "Warning! Clock::split calculated a negative elapsed time!");
    return -1;
  }
  return elapsed;
}

// Preloaded into the game by the frame-time test. The real-time clock, as the
// game reads it, stands still between the game's sleeps, so every frame's work
// takes no time by the game's own measure; each sleep the game then asks for
// is written, in nanoseconds, one a line, to the file named by
// WILDJOG_SLEEP_LOG, followed by the real monotonic clock's nanoseconds as it
// was asked for. The sleeps themselves are real.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

timespec &standingClock() {
  static timespec now = {0, 0};
  return now;
}

void advance(const timespec &by) {
  timespec &now = standingClock();
  now.tv_sec += by.tv_sec;
  now.tv_nsec += by.tv_nsec;
  if (now.tv_nsec >= 1000000000L) {
    now.tv_sec += 1;
    now.tv_nsec -= 1000000000L;
  }
}

template <typename Function>
Function next(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ClockGetTime = int (*)(clockid_t, timespec *);

ClockGetTime realClock() {
  static const ClockGetTime real = next<ClockGetTime>("clock_gettime");
  return real;
}

long long nanoseconds(const timespec &time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

void record(const timespec &sleep) {
  const char *path = std::getenv("WILDJOG_SLEEP_LOG");
  if (path == nullptr) {
    return;
  }
  timespec now = {0, 0};
  realClock()(CLOCK_MONOTONIC, &now);
  if (FILE *log = std::fopen(path, "a")) {
    std::fprintf(log, "%lld %lld\n", nanoseconds(sleep), nanoseconds(now));
    std::fclose(log);
  }
  advance(sleep);
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec *time) {
  if (clock != CLOCK_REALTIME) {
    return realClock()(clock, time);
  }
  timespec &now = standingClock();
  if (now.tv_sec == 0) {
    realClock()(CLOCK_REALTIME, &now);
  }
  *time = now;
  return 0;
}

int nanosleep(const timespec *request, timespec *remaining) {
  using NanoSleep = int (*)(const timespec *, timespec *);
  static const NanoSleep real = next<NanoSleep>("nanosleep");
  record(*request);
  return real(request, remaining);
}

// The same sleep by another name, should the frame loop ever use it.
int clock_nanosleep(clockid_t clock, int flags, const timespec *request, timespec *remaining) {
  using ClockNanoSleep = int (*)(clockid_t, int, const timespec *, timespec *);
  static const ClockNanoSleep real = next<ClockNanoSleep>("clock_nanosleep");
  if (flags == 0) {
    record(*request);
  }
  return real(clock, flags, request, remaining);
}

}  // extern "C"

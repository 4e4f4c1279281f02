// The game on a clock past 2038, when the seconds since 1970 no longer fit in
// 32 bits: the log's starting line still shows the real seconds. The clock is
// moved for the game alone by a small library, built here and preloaded,
// that shifts the real-time clock by a given number of seconds.
#include <ctime>
#include <fstream>
#include <limits>
#include <regex>
#include <string>

#include "Reliability.h"

namespace e2e {
namespace reliability {
namespace {

const char *const kShiftSource = R"(#define _GNU_SOURCE
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long long shift(void) {
  static long long seconds = -1;
  if (seconds < 0) {
    const char *text = getenv("WILDJOG_CLOCK_SHIFT");
    seconds = text != NULL ? atoll(text) : 0;
  }
  return seconds;
}

int clock_gettime(clockid_t id, struct timespec *now) {
  const long result = syscall(SYS_clock_gettime, id, now);
  if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) {
    now->tv_sec += shift();
  }
  return (int)result;
}

time_t time(time_t *out) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (out != NULL) {
    *out = now.tv_sec;
  }
  return now.tv_sec;
}
)";

struct FarTime {
  const char *name;
  long long seconds;  // the game's clock at its start
};

void PrintTo(const FarTime &far, std::ostream *out) { *out << far.name; }

const FarTime kFarTimes[] = {
    {"JustPast2038", 2147483648LL + 30 * 86400},  // past the largest int
    {"Past2106", 4294967296LL + 365 * 86400},     // past 32 bits without a sign too
};

class FarClock : public E2E, public ::testing::WithParamInterface<FarTime> {};

TEST_P(FarClock, LogShowsTheRealStartingSeconds) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the clock shift is preloaded with LD_PRELOAD and calls Linux's "
                    "SYS_clock_gettime and CLOCK_REALTIME_COARSE";
  }
  const FarTime far = GetParam();
  // The game is built with the test's compiler and flags, so shares its time_t.
  if (static_cast<long long>(std::numeric_limits<std::time_t>::max()) < far.seconds) {
    GTEST_SKIP() << "time_t has " << 8 * sizeof(std::time_t) << " bits here: the game's clock "
                 << "cannot hold " << far.seconds << " seconds, nor its log show them";
  }
  const std::string source = game.dir() + "/clockshift.c";
  const std::string library = game.dir() + "/clockshift.so";
  std::ofstream(source) << kShiftSource;
  if (shellOutput("command -v cc").empty()) {
    GTEST_SKIP() << "no C compiler to build the clock shift with";
  }
  int status = -1;
  const std::string errors = shellOutput(
      "cc -shared -fPIC -O2 -o " + quoted(library) + " " + quoted(source) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << errors;

  const long long shift = far.seconds - static_cast<long long>(std::time(nullptr));
  const long long before = static_cast<long long>(std::time(nullptr)) + shift;
  // The sanitizers' runtime wants to come first among the libraries; the
  // preloaded one only replaces two clock functions.
  game.addGameEnv("LD_PRELOAD", library);
  game.addGameEnv("WILDJOG_CLOCK_SHIFT", std::to_string(shift));
  game.addGameEnv("ASAN_OPTIONS", kPreloadAsanOptions);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  ASSERT_TRUE(game.quitCleanly());
  const long long after = static_cast<long long>(std::time(nullptr)) + shift;

  ASSERT_TRUE(wellFormedLog(game.log()));
  static const std::regex starting(
      R"(\|  Message:  clock initialized, starting time is: (-?\d+)$)");
  long long logged = 0;
  bool found = false;
  for (const std::string &line : game.logLines()) {
    std::smatch match;
    if (std::regex_search(line, match, starting)) {
      logged = std::stoll(match[1]);
      found = true;
    }
  }
  ASSERT_TRUE(found) << game.log();
  EXPECT_GE(logged, before) << game.log();
  EXPECT_LE(logged, after) << game.log();
}

INSTANTIATE_TEST_SUITE_P(Times, FarClock, ::testing::ValuesIn(kFarTimes), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e

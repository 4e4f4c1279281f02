#include "Clock.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <string>

// The clock reads the real-time clock, which a test cannot turn back. This
// binary's own clock_gettime takes the place of the C library's for the
// engine linked into it: it answers a set instant while a test holds one, and
// the real time otherwise.
namespace {
bool holding = false;    // a test has set the time
timespec heldTime = {};  // the time it set
}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *now) noexcept {
  if (holding && clock == CLOCK_REALTIME) {
    *now = heldTime;
    return 0;
  }
  return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
}

namespace {

class HeldClockTest : public ::testing::Test {
 protected:
  void SetUp() override { setTime({1000, 0}); }
  void TearDown() override { holding = false; }
  static void setTime(const timespec &t) {
    heldTime = t;
    holding = true;
  }
};

struct Step {
  const char *name;
  timespec from;
  timespec to;
  long ms;  // what delta() and split() answer
};

constexpr long kMs = 1000000;  // nanoseconds

const Step kSteps[] = {
    // forwards, in whole milliseconds
    {"StandingStill", {1000, 0}, {1000, 0}, 0},
    {"ASecond", {1000, 0}, {1001, 0}, 1000},
    {"TenSeconds", {1000, 0}, {1010, 0}, 10000},
    {"AMillisecondOverTheSecond", {1000, 999 * kMs}, {1001, 0}, 1},
    {"LessThanAMillisecond", {1000, 500 * kMs}, {1000, 500 * kMs + 999999}, 0},
    {"NanosecondsCutNotRounded", {1000, 999999}, {1000, 2 * kMs}, 2},
    {"APartSecond", {1000, 250 * kMs}, {1002, 750 * kMs}, 2500},
    {"PastThirtyTwoBits", {4294967296LL, 0}, {4294967297LL, 5 * kMs}, 1005},
    // backwards, by however much
    {"AMillisecondBack", {1001, 0}, {1000, 999 * kMs}, -1},
    {"TwoMillisecondsBack", {1001, 0}, {1000, 998 * kMs}, -1},
    {"ASecondBack", {1001, 0}, {1000, 0}, -1},
    {"AnHourBack", {4600, 0}, {1000, 0}, -1},
};

TEST_F(HeldClockTest, SplitAndDeltaMeasureInMillisecondsAndSayWhenTimeRanBackwards) {
  for (const Step &row : kSteps) {
    SCOPED_TRACE(row.name);
    setTime(row.from);
    Clock clock;
    setTime(row.to);
    EXPECT_EQ(clock.split(), row.ms);
    EXPECT_EQ(clock.split(), row.ms) << "split() does not restart";
    EXPECT_EQ(clock.delta(), row.ms);
    EXPECT_EQ(clock.delta(), 0) << "delta() restarts, also after time ran backwards";
    EXPECT_EQ(clock.split(), 0);
  }
}

TEST_F(HeldClockTest, DeltaMeasuresFromTheLastDelta) {
  setTime({1000, 0});
  Clock clock;
  setTime({1000, 33 * kMs});
  EXPECT_EQ(clock.delta(), 33);
  setTime({1000, 40 * kMs});
  EXPECT_EQ(clock.split(), 7);
  setTime({1000, 20 * kMs});  // set back: measured afresh from here
  EXPECT_EQ(clock.delta(), -1);
  setTime({1000, 53 * kMs});
  EXPECT_EQ(clock.split(), 33);
  EXPECT_EQ(clock.delta(), 33);
}

}  // namespace

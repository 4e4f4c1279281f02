#include "Clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "HeldTime.h"
#include "TimeSource.h"

namespace {

constexpr long kMs = 1000000;  // nanoseconds

struct Instant {
  std::int64_t seconds;  // 64 bits in the table whatever time_t is
  long nanoseconds;
};

struct Step {
  const char *name;
  Instant from;
  Instant to;
  std::int64_t ms;  // what delta() and split() answer
};

const Step kSteps[] = {
    // forwards, in whole milliseconds
    {"StandingStill", {1000, 0}, {1000, 0}, 0},
    {"ASecond", {1000, 0}, {1001, 0}, 1000},
    {"TenSeconds", {1000, 0}, {1010, 0}, 10000},
    {"AMillisecondOverTheSecond", {1000, 999 * kMs}, {1001, 0}, 1},
    {"LessThanAMillisecond", {1000, 500 * kMs}, {1000, 500 * kMs + 999999}, 0},
    {"NanosecondsCutNotRounded", {1000, 999999}, {1000, 2 * kMs}, 2},
    {"APartSecond", {1000, 250 * kMs}, {1002, 750 * kMs}, 2500},
    // today's seconds times 1000 no longer fit in 32 bits
    {"Today", {1798226308, 0}, {1798226309, 33 * kMs}, 1033},
    {"ThirtyTwoBitsOfMillisecondsApart", {1000, 0}, {1000 + 4294968, 0}, 4294968000LL},
    // backwards, by however much
    {"AMillisecondBack", {1001, 0}, {1000, 999 * kMs}, -1},
    {"TwoMillisecondsBack", {1001, 0}, {1000, 998 * kMs}, -1},
    {"ASecondBack", {1001, 0}, {1000, 0}, -1},
    {"AnHourBack", {4600, 0}, {1000, 0}, -1},
};

// Measures one step both ways: split() twice (it does not restart), then
// delta() (which does, also after time ran backwards).
void expectStep(const Step &row) {
  SCOPED_TRACE(row.name);
  HeldTime time;
  time.set(row.from.seconds, row.from.nanoseconds);
  Clock clock(time);
  time.set(row.to.seconds, row.to.nanoseconds);
  EXPECT_EQ(clock.split(), row.ms);
  EXPECT_EQ(clock.split(), row.ms) << "split() does not restart";
  EXPECT_EQ(clock.delta(), row.ms);
  EXPECT_EQ(clock.delta(), 0) << "delta() restarts, also after time ran backwards";
  EXPECT_EQ(clock.split(), 0);
}

TEST(HeldClockTest, SplitAndDeltaMeasureInMillisecondsAndSayWhenTimeRanBackwards) {
  for (const Step &row : kSteps) {
    expectStep(row);
  }
}

TEST(HeldClockTest, CountsPastThirtyTwoBitsOfSeconds) {
  if (sizeof(std::time_t) < 8) {
    GTEST_SKIP() << "a 32-bit time_t cannot hold seconds past 2106";
  }
  expectStep({"PastThirtyTwoBits", {4294967296LL, 0}, {4294967297LL, 5 * kMs}, 1005});
}

TEST(HeldClockTest, DeltaMeasuresFromTheLastDelta) {
  HeldTime time;
  time.set(1000, 0);
  Clock clock(time);
  time.set(1000, 33 * kMs);
  EXPECT_EQ(clock.delta(), 33);
  time.set(1000, 40 * kMs);
  EXPECT_EQ(clock.split(), 7);
  time.set(1000, 20 * kMs);  // set back: measured afresh from here
  EXPECT_EQ(clock.delta(), -1);
  time.set(1000, 53 * kMs);
  EXPECT_EQ(clock.split(), 33);
  EXPECT_EQ(clock.delta(), 33);
}

// The milliseconds of the real-time clock, read here as the engine reads it.
std::int64_t realMs() {
  timespec t = {};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until the real-time clock has moved on by ms (bounded, for a clock
// set back meanwhile).
void waitForRealMs(std::int64_t from, std::int64_t ms) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (realMs() < from + ms && std::chrono::steady_clock::now() < giveUp) {
    usleep(1000);
  }
}

// On the system's clock: what the clock answers lies between readings of the
// same clock taken around it, whatever the load.
TEST(RealClockTest, MeasuresTheRealTimeClock) {
  const std::int64_t beforeStart = realMs();
  Clock clock;
  const std::int64_t afterStart = realMs();
  waitForRealMs(afterStart, 40);
  const std::int64_t split = clock.split();
  const std::int64_t afterSplit = realMs();
  EXPECT_GE(split, 40);
  EXPECT_LE(split, afterSplit - beforeStart);
  EXPECT_GE(clock.split(), split) << "split restarted the clock";

  const std::int64_t delta = clock.delta();
  const std::int64_t afterDelta = realMs();
  EXPECT_GE(delta, split);
  EXPECT_LE(delta, afterDelta - beforeStart);
  waitForRealMs(afterDelta, 20);
  EXPECT_GE(clock.delta(), 20) << "delta() measures from the last delta";
}

// The system's sleep sleeps at least as long as asked: a part of a second,
// and a whole one, whose nanoseconds must stay below a second to be taken.
TEST(RealClockTest, TheSystemsSleepLastsAtLeastItsTime) {
  for (const std::int64_t ms : {std::int64_t{25}, std::int64_t{1000}}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    const auto start = std::chrono::steady_clock::now();
    TimeSource::system().sleep(ms * kMs);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
}

// The monotonic reading, in nanoseconds, lies between readings of the same
// clock taken around it.
TEST(RealClockTest, MonotonicNanosecondsAreTheMonotonicClocks) {
  auto monotonic = [] {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  };
  for (int i = 0; i < 100; ++i) {
    const std::int64_t before = monotonic();
    const std::int64_t reading = TimeSource::system().monotonicNs();
    const std::int64_t after = monotonic();
    ASSERT_GE(reading, before);
    ASSERT_LE(reading, after);
  }
}

}  // namespace

// The game leading its own session on a pseudo-terminal, as `xterm -e`,
// `ssh -t` or the desktop entry start it, with no shell to repair the terminal
// behind it: Ctrl-Z in bursts and among resizes (the process group is
// orphaned, so each one reaches the game and nothing stops it), Ctrl-S, a
// pasted q, a held Escape, and the terminal closed with SIGHUP ignored.
#include "OwnSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace reliability {
namespace {

// Seconds of a storm: a couple in CI; WILDJOG_STORM_SECONDS for a long one.
int stormSeconds() {
  const char *value = std::getenv("WILDJOG_STORM_SECONDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 2;
}

TEST_F(OwnSession, CtrlZInBurstsThenQLeavesTheTerminalAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto begin = Clock::now();
  for (int i = 0; msSince(begin) < 1000; ++i) {
    send("\x1a\x1a\x1a\x1a");  // four at once, every 2 ms
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(2 * (i + 1)));
    drain(0);
  }
  drain(100);
  ASSERT_FALSE(gone()) << "the game ended on Ctrl-Z";
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game after Ctrl-Z";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
  const std::string log = readText(dir + "/quillwork.log");
  EXPECT_NE(log.find("stopped by Ctrl-Z"), std::string::npos) << "no Ctrl-Z reached the game";
  EXPECT_TRUE(wellFormedLog(log));
}

// Ctrl-Z among resizes: each stop gives the terminal back and takes it again
// while curses follows the size.
TEST_F(OwnSession, CtrlZAmongResizesStillAnswersQ) {
  ASSERT_NO_FATAL_FAILURE(start());
  std::srand(7);
  const auto begin = Clock::now();
  while (msSince(begin) < stormSeconds() * 1000L) {
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(1 + std::rand() % 60);
    size.ws_col = static_cast<unsigned short>(1 + std::rand() % 200);
    ::ioctl(master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
    send(std::rand() % 2 == 0 ? "\x1a" : "\x1a\x1a");
    drain(std::rand() % 3);
  }
  ASSERT_FALSE(gone()) << "the game died in the storm, status " << status;
  drain(100);
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game after the storm";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
  const std::string log = readText(dir + "/quillwork.log");
  EXPECT_NE(log.find("stopped by Ctrl-Z"), std::string::npos) << "no Ctrl-Z reached the game";
}

// Ctrl-Z typed all through the game's end: none of them puts the game's
// screen back once the terminal has been given back.
TEST_F(OwnSession, CtrlZDuringTheEndLeavesTheTerminalGivenBack) {
  // A signal key empties the terminal's input queue: a q the game had not
  // read yet when the first Ctrl-Z came would go with it.
  localModes = NOFLSH;
  ASSERT_NO_FATAL_FAILURE(start());
  send("q");
  const auto begin = Clock::now();
  while (!gone() && msSince(begin) < 5000 * slowdown()) {
    send("\x1a");
    drain(1);
  }
  ASSERT_TRUE(gone()) << "q did not end the game among Ctrl-Z";
  drain(50);
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
}

// Keys that used to hold the game or its q up. Each ends the game within its
// limit, with status 0 and the terminal given back.
struct HeldUp {
  const char *name;
  const char *before;  // sent first, then "q" after 200 ms
  int repeatMs;        // `before` sent again this often meanwhile and after, or 0
  int limitMs;         // from the q to the end
};

void PrintTo(const HeldUp &row, std::ostream *out) { *out << row.name; }

const HeldUp kHeldUp[] = {
    // Ctrl-S then a page flip: the flip's drawing must not wait for Ctrl-Q.
    {"CtrlSThenAPageFlip", "\x13x", 0, 500},
    {"QThenTenKeysInOneWrite", "", 0, 500},
    {"EscapeHeldRepeatingEvery20Ms", "\x1b", 20, 1000},
    // A mouse report cut off before its last byte: given up on, not waited out.
    {"CutOffMouseReport", "\x1b[<0;5;5", 0, 500},
};

class KeysBeforeQ : public OwnSession, public ::testing::WithParamInterface<HeldUp> {};

TEST_P(KeysBeforeQ, EndTheGameWithinTheLimit) {
  const HeldUp row = GetParam();
  ASSERT_NO_FATAL_FAILURE(start());
  send(row.before);
  auto keepRepeating = [&](int ms) {
    const auto begin = Clock::now();
    while (msSince(begin) < ms) {
      drain(row.repeatMs > 0 ? row.repeatMs : 5);
      if (row.repeatMs > 0) {
        send(row.before);
      }
    }
  };
  keepRepeating(200);
  const auto q = Clock::now();
  send(std::string(row.name) == "QThenTenKeysInOneWrite" ? "q1234567890" : "q");
  while (!gone() && msSince(q) < 4000 * slowdown()) {
    keepRepeating(1);
  }
  const long long ms = gone() ? msSince(q) : -1;
  printFigure(std::string("q after ") + row.name, ms);
  ASSERT_GE(ms, 0) << "the game still runs 4 s after q";
  EXPECT_LE(ms, row.limitMs * slowdown());
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysBeforeQ, ::testing::ValuesIn(kHeldUp), RowName());

long long monotonicNs() {
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// When each of the game's frames ended, by its own clock: the second column
// of the sleep recorder's lines.
std::vector<long long> frameEnds(const std::string &path) {
  std::vector<long long> ends;
  std::istringstream in(readText(path));
  long long sleep = 0;
  long long at = 0;
  while (in >> sleep >> at) {
    ends.push_back(at);
  }
  return ends;
}

// Keys coming faster than the game can take them: megabytes pasted, and
// Escape held down (each lone Escape waits for the rest of a sequence). Each
// frame reads for a few milliseconds and leaves the rest for the next, so the
// game goes on drawing frames all through the flood. The frames are the
// game's own, as the preloaded sleep recorder (preload/SleepRecorder.cpp)
// notes them.
struct Flood {
  const char *name;
  char key;     // what is sent
  int everyMs;  // one key this often, or 0: as many as the terminal takes
};

void PrintTo(const Flood &flood, std::ostream *out) { *out << flood.name; }

const Flood kFloods[] = {
    {"Paste2600KB", 'a', 0},  // a key the title page ignores
    {"EscapeHeldRepeatingEvery20Ms", '\x1b', 20},
};

class Flooded : public OwnSession, public ::testing::WithParamInterface<Flood> {};

TEST_P(Flooded, NoFrameIsHeldUp) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the sleep recorder is preloaded with LD_PRELOAD, which only Linux's loader "
                    "takes this way";
  }
  const Flood flood = GetParam();
  const std::string sleeps = dir + "/sleeps";
  environment = {{"LD_PRELOAD", WILDJOG_E2E_SLEEP_RECORDER},
                 {"WILDJOG_SLEEP_LOG", sleeps},
                 {"ASAN_OPTIONS", kPreloadAsanOptions}};
  ASSERT_NO_FATAL_FAILURE(start());
  constexpr size_t kMostBytes = 2600 * 1000;
  constexpr long kFloodMs = 2500;
  constexpr long kLongestFrameMs = 1000;  // a frame of 33 ms, on a loaded machine
  const std::string chunk(flood.everyMs == 0 ? 65536 : 1, flood.key);
  size_t sent = 0;
  bool filled = false;  // the terminal's input full: the keys outpace the game
  const long long begin = monotonicNs();
  const auto wall = Clock::now();
  for (int i = 1; sent < kMostBytes && msSince(wall) < kFloodMs; ++i) {
    const ssize_t n = ::write(master, chunk.data(), std::min(chunk.size(), kMostBytes - sent));
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else {
      filled = true;
      pollfd room = {master, POLLOUT, 0};
      ::poll(&room, 1, 1);
    }
    drain(0);
    if (flood.everyMs > 0) {
      std::this_thread::sleep_until(wall + std::chrono::milliseconds(flood.everyMs * i));
    }
  }
  const long long end = monotonicNs();
  // Read once the keys still waiting are; sent once there is room for it.
  const auto q = Clock::now();
  while (::write(master, "q", 1) != 1 && msSince(q) < 5000 * slowdown()) {
    drain(1);
  }
  ASSERT_GE(msUntilEnd(10000 * slowdown()), 0) << "q did not end the game after the flood";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;

  long long last = begin;
  long long longest = 0;
  for (const long long at : frameEnds(sleeps)) {
    if (at > begin && at < end) {
      longest = std::max(longest, at - last);
      last = at;
    }
  }
  longest = std::max(longest, end - last);
  const long longestMs = static_cast<long>(longest / 1000000);
  std::printf("[ figure  ] %s: %zu bytes in %lld ms; the longest frame meanwhile: %ld ms\n",
              flood.name, sent, (end - begin) / 1000000, longestMs);
  if (flood.everyMs == 0) {
    EXPECT_TRUE(filled) << "the game read the paste as fast as it came";
  }
  EXPECT_LE(longestMs, kLongestFrameMs) << "a frame held up by the keys";
}

INSTANTIATE_TEST_SUITE_P(Floods, Flooded, ::testing::ValuesIn(kFloods), RowName());

// A terminal that takes the picture slowly (a serial line, ssh on a poor
// link), resized again and again: the game's writes wait on it, and its
// reads, which never wait, are made on an open file of its own. The one it
// shares with the shell (and the next program) is never made non-blocking,
// however the game ends, killed at any moment included.
struct SlowEnd {
  const char *name;
  int stopped;  // sent first, or 0
  int killed;   // then sent, or 0 for a q once the reader has caught up
};

void PrintTo(const SlowEnd &row, std::ostream *out) { *out << row.name; }

const SlowEnd kSlowEnds[] = {
    {"ThenQ", 0, 0},
    {"ThenKill", 0, SIGKILL},
    {"ThenStopAndKill", SIGSTOP, SIGKILL},
};

class SlowReader : public OwnSession, public ::testing::WithParamInterface<SlowEnd> {};

TEST_P(SlowReader, NeverMakesTheSharedOpenFileNonBlocking) {
  const SlowEnd row = GetParam();
  width = 200;  // a large picture fills the terminal's buffer within the run
  height = 60;
  ASSERT_NO_FATAL_FAILURE(start());
  constexpr long long kBytesPerSecond = 300;
  constexpr long long kRunMs = 2500;
  const double cpuBefore = cpuSeconds(pid);
  const auto begin = Clock::now();
  long long taken = 0;
  long long lastResize = -1000;
  bool smaller = false;
  int samples = 0;
  int nonBlocking = 0;
  for (long long ms = 0; ms < kRunMs; ms = msSince(begin)) {
    char chunk[512];
    const long long allowed =
        std::min<long long>(ms * kBytesPerSecond / 1000 - taken, sizeof chunk);
    if (allowed > 0) {
      const ssize_t n = ::read(master, chunk, static_cast<size_t>(allowed));
      taken += n > 0 ? n : 0;
    }
    if (ms - lastResize >= 100) {
      lastResize = ms;
      smaller = !smaller;
      winsize size = {};
      size.ws_row = static_cast<unsigned short>(smaller ? height - 5 : height);
      size.ws_col = static_cast<unsigned short>(smaller ? width - 20 : width);
      ::ioctl(master, TIOCSWINSZ, &size);
    }
    ++samples;
    nonBlocking += (::fcntl(slave, F_GETFL) & O_NONBLOCK) != 0 ? 1 : 0;
    pauseMs(5);
  }
  const double cpu = cpuSeconds(pid) - cpuBefore;
  std::printf(
      "[ figure  ] the game's processor time behind a reader of %lld bytes a second: %.2f s "
      "in %lld ms\n",
      kBytesPerSecond, cpu, kRunMs);
  EXPECT_EQ(nonBlocking, 0) << "the shared open file was non-blocking in " << nonBlocking << " of "
                            << samples << " looks";
  if (row.stopped != 0) {
    ASSERT_EQ(::kill(pid, row.stopped), 0);
  }
  if (row.killed != 0) {
    ASSERT_EQ(::kill(pid, row.killed), 0);
    ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "the game did not die";
    EXPECT_EQ(::fcntl(slave, F_GETFL), flagsBefore) << "the next program's reads would not wait";
    return;
  }
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(height);
  size.ws_col = static_cast<unsigned short>(width);
  ::ioctl(master, TIOCSWINSZ, &size);
  const size_t caughtUp = output.size();
  ASSERT_TRUE(waitForOutput("to start!", 10000, caughtUp)) << "the title page was not repainted";
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Ends, SlowReader, ::testing::ValuesIn(kSlowEnds), RowName());

// nohup, some launchers, `trap '' HUP`: the terminal closed all the same ends
// the game, as its hang-up would, with its log.
TEST_F(OwnSession, ClosedTerminalEndsTheGameWithSighupIgnored) {
  ASSERT_NO_FATAL_FAILURE(start([] { ::signal(SIGHUP, SIG_IGN); }));
  closeTerminal();
  const long long ms = msUntilEnd(10000 * slowdown());
  printFigure("the game's end after its terminal closed, SIGHUP ignored", ms);
  ASSERT_GE(ms, 0) << "the game still runs on a closed terminal";
  EXPECT_LE(ms, 2000 * slowdown());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status;
  const std::string log = readText(dir + "/quillwork.log");
  EXPECT_NE(log.find("the terminal has hung up"), std::string::npos) << log;
  EXPECT_TRUE(wellFormedLog(log));
}

}  // namespace
}  // namespace reliability
}  // namespace e2e

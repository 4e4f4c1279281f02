// The frame length the real binary asks for. The game runs on a terminal of
// the test's own with a preloaded clock that stands still between its sleeps
// (preload/SleepRecorder.cpp): every frame then takes no time by the game's
// measure, and each sleep it asks for is the whole frame. Nothing is timed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "PseudoTerminal.h"
#include "TestDir.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<long long> sleepsIn(const std::string &path) {
  std::vector<long long> sleeps;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    sleeps.push_back(std::atoll(line.c_str()));
  }
  return sleeps;
}

// Reads what the game draws, so that it never blocks on a full terminal.
void drain(int master, int ms) {
  pollfd fd = {master, POLLIN, 0};
  char buffer[4096];
  if (poll(&fd, 1, ms) > 0 && read(master, buffer, sizeof buffer) < 0) {
    poll(nullptr, 0, ms);  // the game has closed its end
  }
}

TEST(FrameTimeTest, EveryFrameWithNoWorkIsFollowedByA33MillisecondSleep) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the sleep recorder is preloaded with LD_PRELOAD, which only Linux's loader "
                    "takes this way";
  }
  const std::string dir = makeTestDir();
  ASSERT_NE(dir, "") << "cannot make a directory under " << tempdir::base();
  const std::string sleepLog = dir + "/sleeps";

  winsize size = {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    GameLaunch game;
    game.term = "xterm-256color";
    // In a sanitizer build the recorder comes before the sanitizer's runtime.
    game.environment = {{"LD_PRELOAD", WILDJOG_E2E_SLEEP_RECORDER},
                        {"WILDJOG_SLEEP_LOG", sleepLog},
                        {"ASAN_OPTIONS", kPreloadAsanOptions}};
    game.exec();
  }

  // The title page with no key pressed: frames with nothing to do.
  const auto begin = Clock::now();
  while (sleepsIn(sleepLog).size() < 30 && Clock::now() - begin < scaled(20000)) {
    drain(master, 10);
  }
  ASSERT_EQ(write(master, "q", 1), 1);
  int status = -1;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - begin > scaled(30000)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the game did not end on 'q'";
    }
    drain(master, 10);
  }
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  const std::vector<long long> sleeps = sleepsIn(sleepLog);
  tempdir::remove(dir);
  ASSERT_GE(sleeps.size(), 30u) << "the game asked for too few sleeps";
  for (std::size_t i = 0; i < sleeps.size(); ++i) {
    ASSERT_EQ(sleeps[i], 33000000LL) << "sleep " << i;
  }
}

}  // namespace
}  // namespace e2e

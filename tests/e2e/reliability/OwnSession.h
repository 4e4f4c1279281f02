#ifndef OWNSESSION_H
#define OWNSESSION_H

// The game leading its own session on a pseudo-terminal of the test's own, as
// `xterm -e`, `ssh -t` or the desktop entry start it, with no shell to repair
// the terminal behind it: whatever the terminal is left like afterwards is
// what the game left.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PseudoTerminal.h"
#include "TerminalBack.h"

namespace e2e {
namespace reliability {

constexpr const char *kEnterAlternate = "\x1b[?1049h";
constexpr const char *kLeaveAlternate = "\x1b[?1049l";
constexpr const char *kHideCursor = "\x1b[?25l";  // xterm-256color's civis and cnorm
constexpr const char *kShowCursor = "\x1b[?25h";

// The game on a pseudo-terminal of the test's own; the test holds both ends,
// so the terminal's settings can be read after the game has gone.
class OwnSession : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wildjog-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    if (pid > 0 && !exited) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    closeTerminal();
    if (slave >= 0) {
      ::close(slave);
    }
    const std::string errors = readText(dir + "/stderr");
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    if (!HasFailure()) {
      shellOutput("rm -rf " + reliability::quoted(dir));
    } else {
      std::printf("kept %s\n", dir.c_str());
    }
  }

  // Starts the game with its standard error in a file and `environment`
  // added to its own; `setUp` runs in the child first (to ignore a signal).
  void start(void (*setUp)() = nullptr) {
    winsize size = {};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    if (localModes != 0) {
      termios modes = {};
      ASSERT_EQ(::tcgetattr(slave, &modes), 0);
      modes.c_lflag |= localModes;
      ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
    }
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(master);
      if (::login_tty(slave) != 0 || ::chdir(dir.c_str()) != 0) {
        ::_exit(127);
      }
      const int errors = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(errors, STDERR_FILENO);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1", 1);
      ::setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 1);
      for (const auto &variable : environment) {
        ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
      }
      if (setUp != nullptr) {
        setUp();
      }
      ::execl(WILDJOG_E2E_BINARY, WILDJOG_E2E_BINARY, static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(waitForOutput(kEnterAlternate, 10000)) << "the game did not take the terminal";
    // The title page drawn: its first frame is on the screen.
    ASSERT_TRUE(waitForOutput("#####", 10000)) << "no title page";
  }

  // Reads what the game wrote for up to ms milliseconds (less when it ends).
  void drain(int ms) {
    if (master < 0) {
      pauseMs(ms);
      return;
    }
    pollfd fd = {master, POLLIN, 0};
    if (::poll(&fd, 1, ms) > 0) {
      char buffer[65536];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN) {
        pauseMs(ms);
      }
    }
  }

  bool waitForOutput(const std::string &text, int ms) {
    const auto begin = Clock::now();
    const size_t from = output.size();
    while (output.find(text, from > 64 ? from - 64 : 0) == std::string::npos) {
      if (msSince(begin) > ms * slowdown() || gone()) {
        return output.find(text, from > 64 ? from - 64 : 0) != std::string::npos;
      }
      drain(5);
    }
    return true;
  }

  void send(const std::string &bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  bool gone() {
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
    }
    return exited;
  }

  // Milliseconds until the game has ended, draining its output; -1 if it has
  // not within limitMs.
  long long msUntilEnd(long long limitMs) {
    const auto begin = Clock::now();
    while (!gone()) {
      if (msSince(begin) > limitMs) {
        return -1;
      }
      drain(1);
    }
    return msSince(begin);
  }

  void closeTerminal() {
    if (master >= 0) {
      ::close(master);
      master = -1;
    }
  }

  // The terminal's settings as they were before the game, and the normal
  // screen and the cursor back after the last time the game took them.
  ::testing::AssertionResult givenBack() {
    termios after = {};
    if (::tcgetattr(slave, &after) != 0) {
      return ::testing::AssertionFailure() << "cannot read the terminal's settings";
    }
    std::ostringstream problems;
    if (after.c_iflag != before.c_iflag || after.c_oflag != before.c_oflag ||
        after.c_lflag != before.c_lflag || after.c_cflag != before.c_cflag ||
        std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) != 0) {
      problems << std::hex << "terminal settings changed: iflag " << before.c_iflag << " -> "
               << after.c_iflag << ", oflag " << before.c_oflag << " -> " << after.c_oflag
               << ", lflag " << before.c_lflag << " -> " << after.c_lflag << "\n";
    }
    const size_t entered = output.rfind(kEnterAlternate);
    const size_t left = output.rfind(kLeaveAlternate);
    if (left == std::string::npos || (entered != std::string::npos && entered > left)) {
      problems << "the game's screen is still up\n";
    }
    const size_t hidden = output.rfind(kHideCursor);
    const size_t shown = output.rfind(kShowCursor);
    if (hidden != std::string::npos && (shown == std::string::npos || shown < hidden)) {
      problems << "the cursor is still hidden\n";
    }
    if (!problems.str().empty()) {
      return ::testing::AssertionFailure() << problems.str();
    }
    return ::testing::AssertionSuccess();
  }

  bool exitedWith(int code) const {
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }

  std::vector<std::pair<std::string, std::string>> environment;  // set before start()
  tcflag_t localModes = 0;  // set in the terminal's c_lflag before start(), from the start
  std::string dir;
  int master = -1;
  int slave = -1;
  termios before = {};
  pid_t pid = -1;
  bool exited = false;
  int status = 0;
  std::string output;  // everything the game wrote to the terminal
};

}  // namespace reliability
}  // namespace e2e

#endif

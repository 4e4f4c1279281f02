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
#include <sys/resource.h>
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
#include "TestDir.h"

namespace e2e {
namespace reliability {

constexpr const char *kEnterAlternate = "\x1b[?1049h";
constexpr const char *kLeaveAlternate = "\x1b[?1049l";
constexpr const char *kHideCursor = "\x1b[?25l";  // xterm-256color's civis and cnorm
constexpr const char *kShowCursor = "\x1b[?25h";

// The screen's modes the game sets on xterm-256color, as written to the
// terminal: each must be off again after the last time the game turned it on.
// A mode added here is checked on every way the game gives the terminal back.
struct ScreenMode {
  const char *name;
  const char *on;
  const char *off;
};
const ScreenMode kScreenModes[] = {
    {"the alternate screen", kEnterAlternate, kLeaveAlternate},
    {"the hidden cursor", kHideCursor, kShowCursor},
    {"the cursor keys' application mode", "\x1b[?1h", "\x1b[?1l"},
    {"mouse reports", "1000h", "1000l"},  // "\x1b[?1006;1000h" or "\x1b[?1000h"
};

// The game on a pseudo-terminal of the test's own; the test holds both ends,
// so the terminal's settings can be read after the game has gone.
class OwnSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeTestDir();
    ASSERT_NE(dir, "") << "cannot make a directory under " << tempdir::base();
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
      tempdir::remove(dir);
    } else {
      tempdir::keep(dir, "the test's directory");
    }
  }

  // Starts the game with its standard error in a file and `environment`
  // added to its own; `setUp` runs in the child first (to ignore a signal).
  // Waits for its title page.
  void start(void (*setUp)() = nullptr) {
    const size_t launched = output.size();
    ASSERT_NO_FATAL_FAILURE(launch(setUp));
    ASSERT_TRUE(waitForOutput(kEnterAlternate, 10000, launched))
        << "the game did not take the terminal";
    // The title page drawn: its first frame is on the screen. Looked for in
    // all the game has written, as a busy machine may read it in one go with
    // the take-over; and by its text, since curses may send the banner's runs
    // of '#' as one and a repeat.
    ASSERT_TRUE(waitForOutput("to start!", 10000, launched)) << "no title page";
  }

  // start() without the wait: the game may be anywhere in its start-up.
  void launch(void (*setUp)() = nullptr) {
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(height);
    size.ws_col = static_cast<unsigned short>(width);
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    if (localModes != 0) {
      termios modes = {};
      ASSERT_EQ(::tcgetattr(slave, &modes), 0);
      modes.c_lflag |= localModes;
      ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
    }
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    flagsBefore = ::fcntl(slave, F_GETFL);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(master);
      if (::login_tty(slave) != 0 || ::chdir(dir.c_str()) != 0) {
        ::_exit(127);
      }
      if (inputReadOnly) {
        const int input = ::open(::ttyname(STDOUT_FILENO), O_RDONLY | O_NOCTTY);
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) {
          ::_exit(127);
        }
        ::close(input);
      }
      const int errors = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(errors, STDERR_FILENO);
      const rlimit noCore = {0, 0};  // a crash leaves no core file behind
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (setUp != nullptr) {
        setUp();
      }
      GameLaunch game;
      game.term = "xterm-256color";
      game.environment = environment;
      game.exec();
    }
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

  // Reads what the game writes for ms milliseconds (after its end, what it
  // wrote last).
  void drainFor(int ms) {
    const auto begin = Clock::now();
    while (msSince(begin) < ms) {
      drain(5);
    }
  }

  // Waits for text in what the game writes from now on (a little before, so
  // that text split over two reads is found), or in all it wrote from the
  // offset `since`.
  bool waitForOutput(const std::string &text, int ms, size_t since = std::string::npos) {
    const auto begin = Clock::now();
    const size_t from =
        since != std::string::npos ? since : (output.size() > 64 ? output.size() - 64 : 0);
    while (output.find(text, from) == std::string::npos) {
      if (msSince(begin) > ms * slowdown() || gone()) {
        return output.find(text, from) != std::string::npos;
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

  // The terminal's settings and file status flags as they were before the
  // game, and every screen mode off after the last time the game set it.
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
    // The game's descriptor is the test's slave: the same open file.
    if (::fcntl(slave, F_GETFL) != flagsBefore) {
      problems << std::hex << "file status flags changed: " << flagsBefore << " -> "
               << ::fcntl(slave, F_GETFL) << "\n";
    }
    for (const ScreenMode &mode : kScreenModes) {
      const size_t on = output.rfind(mode.on);
      const size_t off = output.rfind(mode.off);
      if (on != std::string::npos && (off == std::string::npos || off < on)) {
        problems << mode.name << " still on\n";
      }
    }
    if (!problems.str().empty()) {
      return ::testing::AssertionFailure() << problems.str();
    }
    return ::testing::AssertionSuccess();
  }

  bool exitedWith(int code) const {
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }

  // Added to the game's environment before start(); a TERM here wins over
  // the xterm-256color the tests' own terminals are.
  std::vector<std::pair<std::string, std::string>> environment;
  tcflag_t localModes = 0;     // set in the terminal's c_lflag before start(), from the start
  bool inputReadOnly = false;  // the game's input an open file of its own, for reading only
  int width = kColumns;        // the terminal's size from the start
  int height = kRows;
  std::string dir;
  int master = -1;
  int slave = -1;
  termios before = {};
  int flagsBefore = 0;  // the terminal's file status flags before the game
  pid_t pid = -1;
  bool exited = false;
  int status = 0;
  std::string output;  // everything the game wrote to the terminal
};

}  // namespace reliability
}  // namespace e2e

#endif

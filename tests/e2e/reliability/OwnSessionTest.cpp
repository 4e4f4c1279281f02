// The game leading its own session on a pseudo-terminal, as `xterm -e`,
// `ssh -t` or the desktop entry start it, with no shell to repair the terminal
// behind it: Ctrl-Z in bursts and among resizes (the process group is
// orphaned, so each one reaches the game and nothing stops it), Ctrl-S, a
// pasted q, a held Escape, and the terminal closed with SIGHUP ignored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PseudoTerminal.h"
#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

constexpr const char *kEnterAlternate = "\x1b[?1049h";
constexpr const char *kLeaveAlternate = "\x1b[?1049l";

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

  // Starts the game with its standard error in a file; `setUp` runs in the
  // child first (to ignore a signal, set the environment).
  void start(void (*setUp)() = nullptr) {
    winsize size = {};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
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
  long msUntilEnd(long limitMs) {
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
  // screen back after the last time the game took the alternate one.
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
    if (!problems.str().empty()) {
      return ::testing::AssertionFailure() << problems.str();
    }
    return ::testing::AssertionSuccess();
  }

  bool exitedWith(int code) const {
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }

  std::string dir;
  int master = -1;
  int slave = -1;
  termios before = {};
  pid_t pid = -1;
  bool exited = false;
  int status = 0;
  std::string output;  // everything the game wrote to the terminal
};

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
  const long ms = gone() ? msSince(q) : -1;
  printFigure(std::string("q after ") + row.name, ms);
  ASSERT_GE(ms, 0) << "the game still runs 4 s after q";
  EXPECT_LE(ms, row.limitMs * slowdown());
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysBeforeQ, ::testing::ValuesIn(kHeldUp), RowName());

// nohup, some launchers, `trap '' HUP`: the terminal closed all the same ends
// the game, as its hang-up would, with its log.
TEST_F(OwnSession, ClosedTerminalEndsTheGameWithSighupIgnored) {
  ASSERT_NO_FATAL_FAILURE(start([] { ::signal(SIGHUP, SIG_IGN); }));
  closeTerminal();
  const long ms = msUntilEnd(10000 * slowdown());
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

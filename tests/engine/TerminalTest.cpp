#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include "Terminal.h"

#include <gtest/gtest.h>
#include <ncurses.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChildChecks.h"
#include "GTestCompat.h"

// Each test runs in a fresh process (the terminal's owner is made once), on
// pseudo-terminals of its own: the terminal written to and set, and the one
// read from, apart, so that a mode set on the wrong one shows.
namespace {

struct Pty {
  int master = -1;
  int slave = -1;
};

Pty openTerminal() {
  Pty pty;
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::_Exit(2);
  }
  return pty;
}

termios settingsOf(int fd) {
  termios modes = {};
  tcgetattr(fd, &modes);
  return modes;
}

bool sameSettings(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

// The game's settings, flag by flag: what each row of the terminal's table
// must have made of the shell's.
struct Setting {
  const char *name;
  tcflag_t termios::*flags;
  tcflag_t bit;
  bool on;
};

const Setting kGameSettings[] = {
    {"no echo", &termios::c_lflag, ECHO, false},
    {"keys as typed", &termios::c_lflag, ICANON, false},
    {"Enter as typed", &termios::c_iflag, ICRNL, false},
    {"no output flow control", &termios::c_iflag, IXON, false},
    {"keys kept on a signal key", &termios::c_lflag, NOFLSH, true},
    {"signal keys still signal", &termios::c_lflag, ISIG, true},
};

void expectGameSettings(ChildChecks &check, const termios &modes, const std::string &when) {
  for (const Setting &setting : kGameSettings) {
    const bool on = (modes.*setting.flags & setting.bit) != 0;
    check.expect(on == setting.on, std::string(setting.name) + " " + when);
  }
}

// Everything the terminal's other end has been sent so far (its reader).
std::string sentTo(int master) {
  std::string bytes;
  pollfd out = {master, POLLIN, 0};
  char chunk[4096];
  while (poll(&out, 1, 50) > 0) {
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) {
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Taken, given back, taken again and given back: the game's settings on the
// terminal written to each time it holds it, the shell's exactly each time it
// does not; the terminal read from is left alone. Asked to prepare again
// while it holds the terminal, it keeps the shell's settings it read first;
// given back twice, the second time is no give-back at all: nothing written,
// and settings the caller made meanwhile kept.
[[noreturn]] void settingsAreTheTablesWhileHeldAndTheShellsOtherwise() {
  ChildChecks check;
  const Pty out = openTerminal();
  const Pty in = openTerminal();
  Terminal::setStreams(fdopen(out.slave, "w"), fdopen(in.slave, "r"));
  const termios shell = settingsOf(out.slave);
  const termios reading = settingsOf(in.slave);
  Terminal *terminal = Terminal::getInstance();
  terminal->prepare();
  check.expect(terminal->take(), "curses started");
  expectGameSettings(check, settingsOf(out.slave), "when taken");
  check.expect(terminal->isHeld(), "held once taken");
  terminal->prepare();
  terminal->giveBack();
  check.expect(sameSettings(settingsOf(out.slave), shell), "the shell's settings back");
  check.expect(!terminal->isHeld(), "not held once given back");
  check.expect(terminal->takeAgain(), "taken again");
  expectGameSettings(check, settingsOf(out.slave), "when taken again");
  terminal->giveBack();
  check.expect(sameSettings(settingsOf(out.slave), shell), "the shell's settings at the end");
  sentTo(out.master);
  termios callers = shell;
  callers.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  tcsetattr(out.slave, TCSANOW, &callers);
  terminal->giveBack();
  check.expect(sameSettings(settingsOf(out.slave), callers), "the caller's settings kept");
  check.expect(sentTo(out.master).empty(), "a second give-back wrote to the terminal");
  check.expect(sameSettings(settingsOf(in.slave), reading), "the input's terminal untouched");
  check.finishAtOnce();
}

TEST(TerminalDeathTest, SettingsAreTheTablesWhileHeldAndTheShellsOtherwise) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(settingsAreTheTablesWhileHeldAndTheShellsOtherwise(), ::testing::ExitedWithCode(0),
              "");
}

// Curses echoes by itself too, into the window, unless it is told not to.
[[noreturn]] void aKeyTypedIsNotEchoed() {
  ChildChecks check;
  const Pty pty = openTerminal();
  Terminal::setStreams(fdopen(pty.slave, "w"), fdopen(dup(pty.slave), "r"));
  Terminal::getInstance()->take();
  nodelay(stdscr, TRUE);
  check.expect(write(pty.master, "x", 1) == 1, "typed");
  pollfd input = {pty.slave, POLLIN, 0};
  poll(&input, 1, 2000);
  int key = ERR;
  for (int tries = 0; tries < 200 && key == ERR; ++tries) {
    key = wgetch(stdscr);
    usleep(1000);
  }
  check.expect(key == 'x', "the key read");
  check.expect((mvwinch(stdscr, 0, 0) & A_CHARTEXT) != 'x', "the key echoed on the screen");
  check.finishAtOnce();
}

TEST(TerminalDeathTest, AKeyTypedIsNotEchoed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(aKeyTypedIsNotEchoed(), ::testing::ExitedWithCode(0), "");
}

// A hang-up is the terminal gone, not a key waiting.
[[noreturn]] void hungUpOnlyOnceTheOtherEndIsClosed() {
  ChildChecks check;
  const Pty pty = openTerminal();
  Terminal::setStreams(fdopen(pty.slave, "w"), fdopen(dup(pty.slave), "r"));
  Terminal *terminal = Terminal::getInstance();
  terminal->take();
  check.expect(!terminal->hungUp(), "hung up with nothing typed");
  check.expect(write(pty.master, "x", 1) == 1, "typed");
  pollfd input = {pty.slave, POLLIN, 0};
  poll(&input, 1, 2000);
  check.expect(!terminal->hungUp(), "hung up with a key waiting");
  close(pty.master);
  check.expect(terminal->hungUp(), "not hung up with the other end closed");
  check.finishAtOnce();
}

TEST(TerminalDeathTest, HungUpOnlyOnceTheOtherEndIsClosed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(hungUpOnlyOnceTheOtherEndIsClosed(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

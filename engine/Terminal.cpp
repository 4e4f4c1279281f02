// Nothing here runs in a signal handler: the crash restore's bytes are made here, and sent by
// CrashRestore.
#include "Terminal.h"

#include <fcntl.h>
#include <ncurses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CrashRestore.h"

namespace {
// Curses would assemble clicks itself, but it does so by waiting inside the
// read for the button's release (and a possible second click), which holds the
// frame loop up for as long as the button is down. So it reports presses and
// releases as they come, and the input manager counts a release as the click.
constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED;

// One change the game makes to the terminal, and what undoes it. A row is
// made by a curses call (curses then undoes it at every give-back and makes
// it again at every return), or by the bytes of a capability written here
// (and undone here), or by curses on its own (its screen, the drawing's
// colours). Its undo capability goes into the crash restore's bytes either
// way; its bits say how the game's settings differ from the shell's.
struct Change {
  const char *what;
  void (*tellCurses)();      // the curses call that makes it, or null
  const char *make;          // the capability written to make it where no curses call does, or null
  const char *undo;          // the capability that undoes it on the screen, or null
  const char *undoElse;      // written where the terminal names no `undo`, or null
  const char *onlyWith;      // the row applies only on a terminal with this capability, or null
  tcflag_t termios::*flags;  // the settings' flag word it changes, or null
  tcflag_t bits;
  bool setInGame;  // the bits set in the game's settings, else cleared
};

// Every change, in the order the crash restore undoes them: the mouse and the
// colours first, the normal screen last; then the settings.
const Change kChanges[] = {
    {"mouse reports of the first button", [] { mousemask(kMouseEvents, nullptr); }, nullptr, "XM",
     "\033[?1000l", "kmous", nullptr, 0, false},
    {"bold and colour of the drawing", nullptr, nullptr, "sgr0", nullptr, nullptr, nullptr, 0,
     false},
    {"the colour pairs", nullptr, nullptr, "op", nullptr, nullptr, nullptr, 0, false},
    {"arrow keys as keypad codes", [] { keypad(stdscr, TRUE); }, nullptr, "rmkx", nullptr, nullptr,
     nullptr, 0, false},
    {"no cursor over the picture", [] { curs_set(0); }, nullptr, "cnorm", nullptr, nullptr, nullptr,
     0, false},
    {"the alternate screen", nullptr, nullptr, "rmcup", nullptr, nullptr, nullptr, 0, false},
    // Typed keys are not echoed, by the terminal or by curses.
    {"no echo", [] { noecho(); }, nullptr, nullptr, nullptr, nullptr, &termios::c_lflag,
     ECHO | ECHONL, false},
    // Keys arrive as typed, not by the line.
    {"keys as typed", [] { cbreak(); }, nullptr, nullptr, nullptr, nullptr, &termios::c_lflag,
     ICANON, false},
    // Enter is not turned into a newline.
    {"Enter as typed", [] { nonl(); }, nullptr, nullptr, nullptr, nullptr, &termios::c_iflag, ICRNL,
     false},
    // Ctrl-S and Ctrl-Q are keys like any other instead of stopping the output.
    {"no output flow control", nullptr, nullptr, nullptr, nullptr, nullptr, &termios::c_iflag, IXON,
     false},
    // Ctrl-C, Ctrl-\ and Ctrl-Z leave the keys typed before them waiting:
    // emptied by the terminal just as curses goes to read a key it has seen
    // waiting, they would leave that read waiting for another key, which never
    // comes; and the keys before a Ctrl-Z are the game's, read before it stops.
    {"keys kept on a signal key", [] { intrflush(stdscr, FALSE); }, nullptr, nullptr, nullptr,
     nullptr, &termios::c_lflag, NOFLSH, true},
};

// A terminal capability that the terminal has (tigetstr gives null for one it
// lacks and -1 for a name that is no string capability).
bool isCapability(const char *text) {
  return text != nullptr && reinterpret_cast<std::intptr_t>(text) != -1;
}

const char *capability(const char *name) {
  const char *const text = name == nullptr ? nullptr : tigetstr(name);
  return isCapability(text) ? text : nullptr;
}

bool applies(const Change &change) {
  return change.onlyWith == nullptr || capability(change.onlyWith) != nullptr;
}

// What undoes a row on the screen, on the current terminal description: its
// capability with 0 for a parameter (the mouse's off), or its stand-in.
std::string undoBytes(const Change &change) {
  if (change.undo == nullptr || !applies(change)) {
    return "";
  }
  const char *const text = capability(change.undo);
  if (text == nullptr) {
    return change.undoElse != nullptr ? change.undoElse : "";
  }
#ifdef WILDJOG_NO_TIPARM
  // macOS's system curses (5.7) has only X/Open's tparm, of nine parameters.
  const char *const done = tparm(const_cast<char *>(text), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
#else
  const char *const done = tiparm(text, 0);
#endif
  return done != nullptr ? done : "";
}

// The game's settings: the shell's with every row's bits changed.
termios gameSettings(termios modes) {
  for (const Change &change : kChanges) {
    if (change.flags != nullptr) {
      tcflag_t &word = modes.*change.flags;
      word = change.setInGame ? (word | change.bits) : (word & ~change.bits);
    }
  }
  return modes;
}

void writeAll(int fd, const std::string &bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

struct Streams {
  FILE *out = nullptr;  // null: the process's standard output and input
  FILE *in = nullptr;
};

Streams &streams() {
  static Streams chosen;
  return chosen;
}

int positive(int value) { return value > 0 ? value : 0; }

// Curses takes LINES and COLUMNS over the kernel's size, at its start and
// after each give-back: set to the size bounded here, they keep it from sizing
// its screen for more than the game can draw, or for a size made up by
// whoever set them before the game. Unknown (0): curses asks the terminal.
void tellCursesTheSize(int width, int height) {
  unsetenv("LINES");
  unsetenv("COLUMNS");
  if (width > 0 && height > 0) {
    setenv("COLUMNS", std::to_string(width).c_str(), 1);
    setenv("LINES", std::to_string(height).c_str(), 1);
  }
}
}  // namespace

Terminal::Terminal()
    : outFd(fileno(streams().out != nullptr ? streams().out : stdout)),
      inFd(fileno(streams().in != nullptr ? streams().in : stdin)),
      prepared(false),
      held(false),
      haveModes(false),
      shellModes(),
      gameModes(),
      inputFlags(0),
      describedWidth(0),
      describedHeight(0) {}

Terminal *Terminal::getInstance() {
  static Terminal terminal;
  return &terminal;
}

void Terminal::setStreams(FILE *out, FILE *in) {
  streams().out = out;
  streams().in = in;
}

// The terminal description is read on its own here, before curses starts, and
// put away again: curses reads it for itself when it starts.
void Terminal::prepare() {
  if (prepared) {
    return;
  }
  prepared = true;
  haveModes = tcgetattr(outFd, &shellModes) == 0;
  gameModes = gameSettings(shellModes);
  const int flags = fcntl(inFd, F_GETFL);
  inputFlags = flags >= 0 ? flags : 0;
  std::string bytes;
  TERMINAL *const inUse = cur_term;
  int status = 0;
  if (setupterm(nullptr, outFd, &status) == OK) {
    for (const Change &change : kChanges) {
      bytes += undoBytes(change);
    }
    describedWidth = positive(tigetnum("cols"));
    describedHeight = positive(tigetnum("lines"));
    if (cur_term != inUse) {
      del_curterm(cur_term);
    }
  }
  set_curterm(inUse);
  CrashRestore::prepare(outFd, inFd, haveModes ? &shellModes : nullptr, bytes.data(), bytes.size(),
                        inputFlags);
  CrashRestore::setArmed(true);
}

bool Terminal::take() {
  if (held) {
    return true;
  }
  prepare();
  int width = 0;
  int height = 0;
  sizeNow(&width, &height);
  tellCursesTheSize(width, height);
  if (streams().out != nullptr) {
    SCREEN *const screen = newterm(nullptr, streams().out, streams().in);
    if (screen == nullptr) {
      return false;
    }
    set_term(screen);
  } else {
    initscr();  // on a terminal curses cannot use, it says why and exits
  }
  for (const Change &change : kChanges) {
    if (change.tellCurses != nullptr) {
      change.tellCurses();
    } else if (change.make != nullptr && applies(change)) {
      putp(capability(change.make));
    }
  }
  // The settings exactly as the table says, over what curses made of them,
  // and kept by curses as the game's own for every return to the game.
  termios modes = {};
  if (tcgetattr(outFd, &modes) == 0) {
    gameModes = gameSettings(modes);
    tcsetattr(outFd, TCSANOW, &gameModes);
  }
  def_prog_mode();
  held = true;
  return true;
}

void Terminal::giveBack() {
  if (!held || !inForeground()) {
    return;
  }
  endwin();  // curses undoes the rows it made, and its screen
  std::string bytes;
  for (const Change &change : kChanges) {
    if (change.tellCurses == nullptr && change.make != nullptr) {
      bytes += undoBytes(change);
    }
  }
  writeAll(outFd, bytes);
  if (haveModes) {
    tcsetattr(outFd, TCSANOW, &shellModes);
  }
  fcntl(inFd, F_SETFL, inputFlags);
  held = false;
  CrashRestore::setArmed(false);
}

bool Terminal::takeAgain() {
  if (held) {
    return true;
  }
  if (!inForeground()) {
    return false;
  }
  CrashRestore::setArmed(true);
  int width = 0;
  int height = 0;
  sizeNow(&width, &height);
  tellCursesTheSize(width, height);
  tcsetattr(outFd, TCSANOW, &gameModes);
  // The first update after endwin puts curses' rows back and follows a size
  // changed meanwhile; the cleared screen makes it a whole repaint, of the
  // frame last shown.
  clearok(curscr, TRUE);
  doupdate();
  for (const Change &change : kChanges) {
    if (change.tellCurses != nullptr) {
      change.tellCurses();
    } else if (change.make != nullptr && applies(change)) {
      putp(capability(change.make));
    }
  }
  held = true;
  return true;
}

bool Terminal::isHeld() const { return held; }

bool Terminal::inForeground() const {
  const pid_t foreground = tcgetpgrp(outFd);
  return foreground < 0 || foreground == getpgrp();
}

bool Terminal::hungUp() const {
  pollfd input = {inFd, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Terminal::dropInput() {
  if (inForeground()) {
    flushinp();  // curses' own buffer, and the terminal's
  }
}

void Terminal::beginReading() {
  if (held) {
    fcntl(inFd, F_SETFL, inputFlags | O_NONBLOCK);
  }
}

void Terminal::endReading() {
  if (held) {
    fcntl(inFd, F_SETFL, inputFlags);
  }
}

void Terminal::followSize() {
  if (!held) {
    return;
  }
  int width = 0;
  int height = 0;
  sizeNow(&width, &height);
  if (width <= 0 || height <= 0) {
    return;
  }
  tellCursesTheSize(width, height);
  resizeterm(height, width);  // the full-screen windows follow
}

void Terminal::sizeNow(int *width, int *height) const {
  fullSize(width, height);
  *width = std::min(*width, MOST_COLUMNS);
  *height = std::min(*height, MOST_ROWS);
}

void Terminal::fullSize(int *width, int *height) const {
  winsize size = {};
  const bool known = ioctl(outFd, TIOCGWINSZ, &size) == 0;
  *width = known ? size.ws_col : 0;
  *height = known ? size.ws_row : 0;
  // The description in use, or the one prepare() read.
  if (*width <= 0) {
    *width = cur_term != nullptr ? positive(tigetnum("cols")) : describedWidth;
  }
  if (*height <= 0) {
    *height = cur_term != nullptr ? positive(tigetnum("lines")) : describedHeight;
  }
}

// Nothing here runs in a signal handler: the crash restore's bytes are made here, and sent by
// CrashRestore.
#include "Terminal.h"

#include <fcntl.h>
#include <ncurses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// After a lone Escape, curses waits this long for the rest of an escape
// sequence, even in no-delay mode; its default of a second would freeze the
// frame loop. Arrow keys arrive well within it.
constexpr int kEscapeDelayMs = 25;

constexpr short kColourPairs = 7;  // pairs 1 to 7: red, green, yellow, blue, magenta, cyan, white

// The convention of NO_COLOR: set to anything but "" asks for no colour.
bool colourRefused() {
  const char *const value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// What a row's curses call works on.
struct Reading {
  WINDOW *keys;       // the window curses reads through
  bool neverWaiting;  // the keys' open file is the game's own, and never waits
};

// One change the game makes to the terminal, and what undoes it. A row is
// made by a curses call, which curses undoes at every give-back and which is
// made again at every return, or by curses on its own (its screen, the
// drawing's attributes). Its undo capability goes into the crash restore's
// bytes either way; its bits say how the game's settings differ from the
// shell's.
struct Change {
  const char *what;
  void (*make)(const Reading &);  // the curses call that makes it, or null
  const char *undo;               // the capability that undoes it on the screen, or null
  const char *undoElse;           // written where the terminal names no `undo`, or null
  const char *onlyWith;      // the row applies only on a terminal with this capability, or null
  tcflag_t termios::*flags;  // the settings' flag word it changes, or null
  tcflag_t bits;
  bool setInGame;  // the bits set in the game's settings, else cleared
  bool vital;      // its undo is kept in the crash restore before any other's: the screen usable
};

// Every change, in the order the crash restore undoes them: the mouse and the
// colours first, the normal screen last; then the settings.
const Change kChanges[] = {
    // Curses reads the rest of a mouse report without looking whether it has
    // come. From an open file that never waits, a report cut off is given up
    // on; the inherited one (kept as it is, when the terminal cannot be
    // opened again) would hold the game up until the next byte, so there are
    // no reports then: no scene takes clicks.
    {"mouse reports of the first button",
     [](const Reading &reading) {
       if (reading.neverWaiting) {
         mousemask(kMouseEvents, nullptr);
       }
     },
     "XM", "\033[?1000l", "kmous", nullptr, 0, false, false},
    {"clicks as they come", [](const Reading &) { mouseinterval(0); }, nullptr, nullptr, nullptr,
     nullptr, 0, false, false},
    {"bold and colour of the drawing", nullptr, "sgr0", nullptr, nullptr, nullptr, 0, false, true},
    // Pairs are shorts to curses; its colours 1 to 7 are red to white. None
    // on a terminal without colours, or where they are refused.
    {"the colour pairs",
     [](const Reading &) {
       if (has_colors() && !colourRefused()) {
         start_color();
         for (short pair = 1; pair <= kColourPairs; ++pair) {
           init_pair(pair, pair, COLOR_BLACK);
         }
       }
     },
     "op", nullptr, nullptr, nullptr, 0, false, false},
    {"arrow keys as keypad codes", [](const Reading &reading) { keypad(reading.keys, TRUE); },
     "rmkx", nullptr, nullptr, nullptr, 0, false, false},
    {"reads never wait", [](const Reading &reading) { nodelay(reading.keys, TRUE); }, nullptr,
     nullptr, nullptr, nullptr, 0, false, false},
    {"a short wait after a lone Escape", [](const Reading &) { set_escdelay(kEscapeDelayMs); },
     nullptr, nullptr, nullptr, nullptr, 0, false, false},
    {"no cursor over the picture", [](const Reading &) { curs_set(0); }, "cnorm", nullptr, nullptr,
     nullptr, 0, false, true},
    {"the alternate screen", nullptr, "rmcup", nullptr, nullptr, nullptr, 0, false, true},
    // Typed keys are not echoed, by the terminal or by curses.
    {"no echo", [](const Reading &) { noecho(); }, nullptr, nullptr, nullptr, &termios::c_lflag,
     ECHO | ECHONL, false, false},
    // Keys arrive as typed, not by the line.
    {"keys as typed", [](const Reading &) { cbreak(); }, nullptr, nullptr, nullptr,
     &termios::c_lflag, ICANON, false, false},
    // Enter is not turned into a newline.
    {"Enter as typed", [](const Reading &) { nonl(); }, nullptr, nullptr, nullptr,
     &termios::c_iflag, ICRNL, false, false},
    // Ctrl-S and Ctrl-Q are keys like any other instead of stopping the output.
    {"no output flow control", nullptr, nullptr, nullptr, nullptr, &termios::c_iflag, IXON, false,
     false},
    // Ctrl-C, Ctrl-\ and Ctrl-Z leave the keys typed before them waiting:
    // emptied by the terminal just as curses goes to read a key it has seen
    // waiting, they would leave that read waiting for another key, which never
    // comes; and the keys before a Ctrl-Z are the game's, read before it stops.
    {"keys kept on a signal key", [](const Reading &reading) { intrflush(reading.keys, FALSE); },
     nullptr, nullptr, nullptr, &termios::c_lflag, NOFLSH, true, false},
};
constexpr std::size_t kChangeCount = sizeof kChanges / sizeof kChanges[0];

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

// A capability's text without its padding ("$<2>", "$<5*/>": a delay that
// curses' output routines turn into time, and that written as it stands
// would show on the screen).
std::string withoutPadding(const std::string &text) {
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "$<") == 0) {
      const std::size_t close = text.find('>', at + 2);
      const bool delay = close != std::string::npos && close > at + 2 &&
                         text.find_first_not_of("0123456789.*/", at + 2) == close;
      if (delay) {
        at = close + 1;
        continue;
      }
    }
    kept += text[at++];
  }
  return kept;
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
  return done != nullptr ? withoutPadding(done) : "";
}

// The crash restore's bytes: every row's undo whole, in the table's order.
// Where they are too long for its room, the vital rows' are kept first, then
// whichever others still fit; none is ever cut.
std::string crashBytes(const std::vector<std::string> &undoes) {
  bool kept[kChangeCount] = {};
  std::size_t used = 0;
  for (const bool vital : {true, false}) {
    for (std::size_t i = 0; i < kChangeCount && i < undoes.size(); ++i) {
      if (kChanges[i].vital == vital && used + undoes[i].size() <= CrashRestore::ROOM) {
        kept[i] = true;
        used += undoes[i].size();
      }
    }
  }
  std::string bytes;
  for (std::size_t i = 0; i < kChangeCount && i < undoes.size(); ++i) {
    if (kept[i]) {
      bytes += undoes[i];
    }
  }
  return bytes;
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

struct Streams {
  FILE *out = nullptr;  // null: the process's standard output and input
  FILE *in = nullptr;
};

Streams &streams() {
  static Streams chosen;
  return chosen;
}

std::string termNow() {
  const char *const term = std::getenv("TERM");
  return term != nullptr ? term : "";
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

// fd is an open file of the same terminal as `of`.
bool sameTerminal(int fd, int of) {
  struct stat a = {};
  struct stat b = {};
  return fstat(fd, &a) == 0 && fstat(of, &b) == 0 && S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) &&
         a.st_rdev == b.st_rdev;
}

// An open file of the game's own on the terminal `inherited` is on, that
// never waits; -1 where none can be had. By the terminal's name, else, where
// it is the game's controlling terminal, as /dev/tty, which anyone may open
// (a terminal of another user's, after su).
int openOwnReading(int inherited) {
  constexpr int kFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  char name[256];
  if (ttyname_r(inherited, name, sizeof name) == 0) {
    const int fd = open(name, kFlags);
    if (fd >= 0 && sameTerminal(fd, inherited)) {
      return fd;
    }
    if (fd >= 0) {
      close(fd);
    }
  }
  const pid_t session = getsid(0);
  if (session >= 0 && tcgetsid(inherited) == session) {
    return open("/dev/tty", kFlags);
  }
  return -1;
}
}  // namespace

Terminal::Terminal()
    : outFd(fileno(streams().out != nullptr ? streams().out : stdout)),
      inFd(fileno(streams().in != nullptr ? streams().in : stdin)),
      readFd(-1),
      keysIn(nullptr),
      keys(nullptr),
      prepared(false),
      cursesStarted(false),
      held(false),
      haveModes(false),
      shellModes(),
      gameModes(),
      described(false),
      describedTerm(),
      describedAs(),
      undoes() {}

Terminal *Terminal::getInstance() {
  static Terminal terminal;
  return &terminal;
}

void Terminal::setStreams(FILE *out, FILE *in) {
  streams().out = out;
  streams().in = in;
}

Terminal::Description Terminal::description() const {
  if (!described || describedTerm != termNow()) {
    readDescription();
  }
  return describedAs;
}

// The description is read on its own here, and put away again: curses reads
// it for itself when it starts, and one already running (the tests') is made
// the current one again.
void Terminal::readDescription() const {
  described = true;
  describedTerm = termNow();
  describedAs = Description{false, false, 0, 0};
  undoes.assign(kChangeCount, "");
  if (describedTerm.empty()) {
    return;
  }
  TERMINAL *const inUse = cur_term;
  int status = 0;
  const bool found = setupterm(describedTerm.c_str(), outFd, &status) == OK;
  describedAs.known = found || status == 1;  // 1: found, but a printing terminal
  if (found) {
    // cup, the cursor's address: absent or cancelled is a null string.
    describedAs.canMoveCursor = capability("cup") != nullptr;
    describedAs.width = positive(tigetnum("cols"));
    describedAs.height = positive(tigetnum("lines"));
    for (std::size_t i = 0; i < kChangeCount; ++i) {
      undoes[i] = undoBytes(kChanges[i]);
    }
  }
  if (cur_term != inUse) {
    del_curterm(cur_term);
  }
  set_curterm(inUse);
}

bool Terminal::readsATerminal() const { return isatty(inFd) != 0; }

bool Terminal::writesATerminal() const { return isatty(outFd) != 0; }

void Terminal::prepare() {
  if (prepared) {
    return;
  }
  prepared = true;
  haveModes = tcgetattr(outFd, &shellModes) == 0;
  gameModes = gameSettings(shellModes);
  description();
  const std::string bytes = crashBytes(undoes);
  CrashRestore::prepare(outFd, inFd, haveModes ? &shellModes : nullptr, bytes.data(), bytes.size());
  CrashRestore::setArmed(true);
}

void Terminal::openReading() {
  if (keysIn != nullptr) {
    return;
  }
  const int own = openOwnReading(inFd);
  if (own >= 0) {
    keysIn = fdopen(own, "r");
    if (keysIn == nullptr) {
      close(own);
    }
  }
  if (keysIn == nullptr) {
    keysIn = streams().in != nullptr ? streams().in : stdin;
  }
  readFd = fileno(keysIn);
}

void Terminal::makeChanges() {
  const Reading reading = {keys, readFd != inFd};
  for (const Change &change : kChanges) {
    if (change.make != nullptr) {
      change.make(reading);
    }
  }
}

bool Terminal::take() {
  if (held) {
    return true;
  }
  if (cursesStarted) {
    return takeAgain();  // given back since
  }
  prepare();
  openReading();
  int width = 0;
  int height = 0;
  sizeNow(&width, &height);
  tellCursesTheSize(width, height);
  SCREEN *const screen =
      newterm(nullptr, streams().out != nullptr ? streams().out : stdout, keysIn);
  if (screen == nullptr && streams().out == nullptr) {
    // As curses' own start would on the process's terminal: say why, and go.
    std::fprintf(stderr, "Error opening terminal: %s.\n", termNow().c_str());
    std::exit(EXIT_FAILURE);
  }
  if (screen == nullptr) {
    return false;
  }
  set_term(screen);
  cursesStarted = true;
  keys = newpad(1, 1);
  makeChanges();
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
  if (haveModes) {
    tcsetattr(outFd, TCSANOW, &shellModes);
  }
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
  makeChanges();
  held = true;
  return true;
}

bool Terminal::isHeld() const { return held; }

bool Terminal::inForeground() const {
  const pid_t foreground = tcgetpgrp(outFd);
  return foreground < 0 || foreground == getpgrp();
}

bool Terminal::hungUp() const {
  pollfd input = {readFd >= 0 ? readFd : inFd, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Terminal::dropInput() {
  if (inForeground()) {
    flushinp();  // curses' own buffer, and the terminal's
  }
}

int Terminal::readKey() { return held && keys != nullptr ? wgetch(keys) : ERR; }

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
  if (*width <= 0) {
    *width = description().width;
  }
  if (*height <= 0) {
    *height = description().height;
  }
}

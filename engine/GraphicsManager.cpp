#include "GraphicsManager.h"

#include <ncurses.h>
#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <cstdlib>

#include "CrashRestore.h"

namespace {
constexpr int kColourPairs = 7;  // pairs 1 to 7: red, green, yellow, blue, magenta, cyan, white

// The size every scene is laid out for; a smaller terminal gets a notice.
constexpr int kSceneColumns = 80;
constexpr int kSceneRows = 24;

// The notice: a box of kNoticeWidth columns, so that it fits a 40-column
// terminal whole, with its lines centred inside; in a narrower terminal, the
// lines alone.
constexpr int kNoticeWidth = 40;
constexpr int kNoticeColour = COLOUR_WHITE;  // as the scenes draw

// The convention of NO_COLOR: set to anything but "" asks for no colour.
bool colourRefused() {
  const char *const value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

struct TerminalStreams {
  FILE *out = nullptr;  // null: the process's standard output and input
  FILE *in = nullptr;
};

TerminalStreams &terminalStreams() {
  static TerminalStreams streams;
  return streams;
}

// The descriptors of curses' terminal: where it writes and sets the modes,
// and where it reads.
int outputFd() {
  const TerminalStreams &streams = terminalStreams();
  return fileno(streams.out != nullptr ? streams.out : stdout);
}

int inputFd() {
  const TerminalStreams &streams = terminalStreams();
  return fileno(streams.in != nullptr ? streams.in : stdin);
}

// Printable ASCII: curses puts such a character in one cell and moves on one
// column, with nothing expanded (no tabs, no ^X forms, no line breaks).
bool isPlainChar(char c) { return c >= ' ' && c <= '~'; }

bool isPlainText(const std::string &text) {
  for (const char c : text) {
    if (!isPlainChar(c)) {
      return false;
    }
  }
  return true;
}

// Puts count plain characters in row, from column on, all inside the window.
// waddnstr leaves the window as a waddch per character would: the same cells,
// and the cursor one column past the last (or wrapped, from the last column).
// A copy of its work that stored the cells directly (mvwaddchnstr) saved 7 us
// of a title frame and 3.6 us of a battle frame (Google Benchmark), 87,000 and
// 47,000 instructions (callgrind): 0.02% of a core at 30 frames a second, which
// idle CPU does not show. Its medians in two suites of three runs, % of a core,
// this call against the copy: title 0.36 and 0.28 against 0.37 and 0.30,
// battle 0.45 and 0.36 against 0.38 and 0.33; the floor program 0.24 to 0.35.
void putPlainRun(WINDOW *window, int row, int column, const char *text, int count) {
  wmove(window, row, column);
  waddnstr(window, text, count);
}
}  // namespace

GraphicsManager::GraphicsManager() : buffer1(nullptr), buffer2(nullptr), currentBuffer(nullptr) {
  GraphicsManager::startUp();
}

GraphicsManager *GraphicsManager::getInstance() {
  static GraphicsManager graphMan;
  return &graphMan;
}

void GraphicsManager::setTerminal(FILE *out, FILE *in) {
  terminalStreams().out = out;
  terminalStreams().in = in;
}

int GraphicsManager::startUp() {
  const TerminalStreams &streams = terminalStreams();
  // Curses takes LINES and COLUMNS from the environment over the terminal's
  // own size: stale or made up, they would size the screen for a terminal
  // that is not there (or too big to allocate).
  unsetenv("LINES");
  unsetenv("COLUMNS");
  if (streams.out != nullptr) {
    set_term(newterm(nullptr, streams.out, streams.in));
  } else {
    initscr();  // on a terminal curses cannot use, it says why and exits
  }
  // Two full-screen windows: one is drawn into while the other is on show.
  // Windows that span the terminal follow its size when curses sees a resize.
  buffer1 = newwin(0, 0, 0, 0);
  buffer2 = newwin(0, 0, 0, 0);
  currentBuffer = buffer1;
  curs_set(0);                         // no cursor over the picture
  wattr_on(buffer1, A_BOLD, nullptr);  // everything is bold, and nothing turns it off
  wattr_on(buffer2, A_BOLD, nullptr);
  clearok(buffer1, TRUE);  // the first show of each window repaints the whole screen
  clearok(buffer2, TRUE);
  leaveok(buffer1, TRUE);  // the cursor may stay wherever drawing left it
  leaveok(buffer2, TRUE);
  if (has_colors() && !colourRefused()) {
    start_color();
    // Pairs are shorts to curses; its colours 1 to 7 are red to white.
    for (short pair = 1; pair <= kColourPairs; ++pair) {
      init_pair(pair, pair, COLOR_BLACK);
    }
  }
  CrashRestore::prepare(outputFd(), inputFd());
  return Manager::startUp();
}

void GraphicsManager::shutDown() {
  giveTerminalBack();
  Manager::shutDown();
}

void GraphicsManager::turnOffFlowControl() {
  termios modes = {};
  const int fd = outputFd();
  if (tcgetattr(fd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(fd, TCSANOW, &modes);
  }
  def_prog_mode();  // every return to the game (after Ctrl-Z) keeps it off
}

bool GraphicsManager::inputHungUp() const {
  pollfd input = {inputFd(), POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void GraphicsManager::giveTerminalBack() {
  endwin();
  CrashRestore::setArmed(false);
}

void GraphicsManager::takeTerminalAgain() {
  // The first update after endwin puts the game's modes and screen back and
  // follows a size changed meanwhile; the cleared screen makes it a whole
  // repaint, of the frame last shown.
  clearok(curscr, TRUE);
  doupdate();
  CrashRestore::setArmed(true);
}

int GraphicsManager::getHorizontal() const { return stdscr == nullptr ? -1 : getmaxx(stdscr); }

int GraphicsManager::getVertical() const { return stdscr == nullptr ? -1 : getmaxy(stdscr); }

WINDOW *GraphicsManager::getCurrentBuffer() const { return currentBuffer; }

void GraphicsManager::swapBuffers() {
  drawSmallTerminalNotice();
  wrefresh(currentBuffer);
  currentBuffer = currentBuffer == buffer1 ? buffer2 : buffer1;
  werase(currentBuffer);
}

void GraphicsManager::drawSmallTerminalNotice() const {
  const int width = getHorizontal();
  const int height = getVertical();
  if (width >= kSceneColumns && height >= kSceneRows) {
    return;
  }
  const std::string text[] = {
      "This terminal is too small.",
      "needs " + std::to_string(kSceneColumns) + "x" + std::to_string(kSceneRows) + ", this is " +
          std::to_string(width) + "x" + std::to_string(height),
      "Enlarge it to see the game.",
  };
  const int count = static_cast<int>(sizeof text / sizeof text[0]);
  if (width < kNoticeWidth) {
    // Too narrow for the box: the lines alone, from the left edge, over blanks.
    int y = std::max(0, (height - count) / 2);
    for (std::string line : text) {
      line.resize(static_cast<size_t>(width), ' ');
      drawString(Position(0, y++), line, LEFT_JUSTIFIED, kNoticeColour);
    }
    return;
  }
  const int inside = kNoticeWidth - 2;
  const std::string edge = "+" + std::string(inside, '-') + "+";
  const int left = (width - kNoticeWidth) / 2;
  const int top = std::max(0, (height - count - 2) / 2);
  drawString(Position(left, top), edge, LEFT_JUSTIFIED, kNoticeColour);
  int y = top + 1;
  for (const std::string &line : text) {
    const int before = (inside - static_cast<int>(line.size())) / 2;
    std::string row = "|" + std::string(before, ' ') + line;
    row.resize(kNoticeWidth - 1, ' ');
    drawString(Position(left, y++), row + "|", LEFT_JUSTIFIED, kNoticeColour);
  }
  drawString(Position(left, y), edge, LEFT_JUSTIFIED, kNoticeColour);
}

void GraphicsManager::drawCh(Position pos, char ch, int colour) const {
  wattr_on(currentBuffer, COLOR_PAIR(colour), nullptr);
  if (wmove(currentBuffer, pos.getY(), pos.getX()) != ERR) {
    waddch(currentBuffer, static_cast<unsigned char>(ch));
  }
  wattr_off(currentBuffer, COLOR_PAIR(colour), nullptr);
}

int GraphicsManager::drawString(Position pos, std::string str, Justification just,
                                int colour) const {
  const int length = static_cast<int>(str.size());
  int start = pos.getX();
  if (just == CENTER_JUSTIFIED) {
    start = pos.getX() - length / 2;
  } else if (just == RIGHT_JUSTIFIED) {
    start = pos.getX() - length;
  }
  if (length == 0) {
    return 0;
  }
  if (!isPlainText(str)) {
    for (int i = 0; i < length; ++i) {
      drawCh(Position(start + i, pos.getY()), str[i], colour);
    }
    return 0;
  }
  // Plain text takes one cell a character, so the characters that fall inside
  // the window form one run on one row, placed at once with the same result
  // as a drawCh a character.
  const int row = pos.getY();
  const int first = std::max(start, 0);
  const int end = std::min(start + length, getmaxx(currentBuffer));
  wattr_on(currentBuffer, COLOR_PAIR(colour), nullptr);
  if (row >= 0 && row < getmaxy(currentBuffer) && first < end) {
    putPlainRun(currentBuffer, row, first, str.data() + (first - start), end - first);
  }
  wattr_off(currentBuffer, COLOR_PAIR(colour), nullptr);
  return 0;
}

#include "GraphicsManager.h"

#include <ncurses.h>

#include <algorithm>

namespace {
constexpr int kColourPairs = 7;  // pairs 1 to 7: red, green, yellow, blue, magenta, cyan, white

struct TerminalStreams {
  FILE *out = nullptr;  // null: the process's standard output and input
  FILE *in = nullptr;
};

TerminalStreams &terminalStreams() {
  static TerminalStreams streams;
  return streams;
}

// Printable ASCII only: curses puts each such character in one cell and moves
// on one column, with nothing expanded (no tabs, no ^X forms, no line breaks).
bool isPlainText(const std::string &text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') {
      return false;
    }
  }
  return true;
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
  if (streams.out != nullptr) {
    set_term(newterm(nullptr, streams.out, streams.in));
  } else {
    initscr();  // on a terminal curses cannot use, it says why and exits
  }
  // Two full-screen windows: one is drawn into while the other is on show.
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
  if (has_colors()) {
    start_color();
    // Pairs are shorts to curses; its colours 1 to 7 are red to white.
    for (short pair = 1; pair <= kColourPairs; ++pair) {
      init_pair(pair, pair, COLOR_BLACK);
    }
  }
  return Manager::startUp();
}

void GraphicsManager::shutDown() {
  endwin();
  Manager::shutDown();
}

int GraphicsManager::getHorizontal() const { return stdscr == nullptr ? -1 : getmaxx(stdscr); }

int GraphicsManager::getVertical() const { return stdscr == nullptr ? -1 : getmaxy(stdscr); }

WINDOW *GraphicsManager::getCurrentBuffer() const { return currentBuffer; }

void GraphicsManager::swapBuffers() {
  wrefresh(currentBuffer);
  currentBuffer = currentBuffer == buffer1 ? buffer2 : buffer1;
  followTerminalSize();
  werase(currentBuffer);
}

void GraphicsManager::followTerminalSize() {
  // Curses resizes only the standard screen when the terminal changes size;
  // the windows made by newwin keep theirs unless told.
  const int rows = getVertical();
  const int columns = getHorizontal();
  if (rows <= 0 || columns <= 0 || (getmaxy(buffer1) == rows && getmaxx(buffer1) == columns)) {
    return;
  }
  wresize(buffer1, rows, columns);
  wresize(buffer2, rows, columns);
  clearok(currentBuffer, TRUE);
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
  // the window form one run on one row: one move and one add place them, with
  // the same cells, attributes and cursor as a drawCh a character, in a
  // fraction of the curses calls (the title page draws over a thousand
  // characters a frame).
  const int row = pos.getY();
  const int first = std::max(start, 0);
  const int end = std::min(start + length, getmaxx(currentBuffer));
  wattr_on(currentBuffer, COLOR_PAIR(colour), nullptr);
  if (row >= 0 && row < getmaxy(currentBuffer) && first < end) {
    wmove(currentBuffer, row, first);
    waddnstr(currentBuffer, str.data() + (first - start), end - first);
  }
  wattr_off(currentBuffer, COLOR_PAIR(colour), nullptr);
  return 0;
}

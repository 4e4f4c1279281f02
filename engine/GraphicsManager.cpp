#include "GraphicsManager.h"

#include <ncurses.h>

#include <algorithm>

#include "Terminal.h"

namespace {
// The size every scene is laid out for; a smaller terminal gets a notice.
constexpr int kSceneColumns = 80;
constexpr int kSceneRows = 24;

// The notice: a box of kNoticeWidth columns, so that it fits a 40-column
// terminal whole, with its lines centred inside; in a narrower terminal, the
// lines alone.
constexpr int kNoticeWidth = 40;
constexpr int kNoticeColour = COLOUR_WHITE;  // as the scenes draw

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
// and the cursor one column past the last (or wrapped, from the last column);
// storing the cells directly saved too little to show (bench/README.md).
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

void GraphicsManager::setTerminal(FILE *out, FILE *in) { Terminal::setStreams(out, in); }

int GraphicsManager::startUp() {
  if (!Terminal::getInstance()->take()) {
    return -1;
  }
  // Two full-screen windows: one is drawn into while the other is on show.
  // Windows that span the terminal follow its size when curses sees a resize.
  buffer1 = newwin(0, 0, 0, 0);
  buffer2 = newwin(0, 0, 0, 0);
  currentBuffer = buffer1;
  wattr_on(buffer1, A_BOLD, nullptr);  // everything is bold, and nothing turns it off
  wattr_on(buffer2, A_BOLD, nullptr);
  clearok(buffer1, TRUE);  // the first show of each window repaints the whole screen
  clearok(buffer2, TRUE);
  leaveok(buffer1, TRUE);  // the cursor may stay wherever drawing left it
  leaveok(buffer2, TRUE);
  return Manager::startUp();
}

void GraphicsManager::shutDown() {
  Terminal::getInstance()->giveBack();
  Manager::shutDown();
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

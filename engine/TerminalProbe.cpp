#include "TerminalProbe.h"

#include <cstdlib>

#include "Terminal.h"

std::string TerminalProbe::problem() {
  Terminal *terminal = Terminal::getInstance();
  if (!terminal->readsATerminal()) {
    return "standard input is not a terminal; do not redirect the game's input";
  }
  if (!terminal->writesATerminal()) {
    return "standard output is not a terminal; do not redirect the game's output";
  }
  const char *const term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return "TERM is not set; set it to your terminal's type, e.g. xterm-256color";
  }
  const Terminal::Description described = terminal->description();
  const std::string name = "'" + std::string(term) + "'";
  if (!described.known) {
    return "unknown TERM " + name + "; set it to your terminal's type";
  }
  if (!described.canMoveCursor) {
    return "terminal type " + name + " cannot move the cursor; use a full-screen terminal";
  }
  // The size curses would start at.
  int width = 0;
  int height = 0;
  terminal->fullSize(&width, &height);
  if (width > Terminal::MOST_COLUMNS || height > Terminal::MOST_ROWS) {
    return "terminal too large (" + std::to_string(width) + "x" + std::to_string(height) +
           ", at most " + std::to_string(Terminal::MOST_COLUMNS) + "x" +
           std::to_string(Terminal::MOST_ROWS) + "); make it smaller";
  }
  return "";
}

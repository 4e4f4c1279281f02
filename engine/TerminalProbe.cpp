#include "TerminalProbe.h"

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "Terminal.h"

std::string TerminalProbe::problem() {
  const char *const term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return "TERM is not set; set it to your terminal's type, e.g. xterm-256color";
  }
  // setupterm makes the description it reads the current one: the one in use
  // (the tests' curses, say) is put back afterwards.
  TERMINAL *const inUse = cur_term;
  int status = 0;
  const bool described = setupterm(term, STDOUT_FILENO, &status) == OK;
  // cup, the cursor's address: absent or cancelled is a null string.
  const bool addressable = described && tigetstr("cup") != nullptr;
  // The size curses would start at, while this description is the current one.
  int width = 0;
  int height = 0;
  if (described) {
    Terminal::getInstance()->fullSize(&width, &height);
  }
  if (cur_term != inUse) {
    del_curterm(cur_term);
  }
  set_curterm(inUse);
  const std::string name = "'" + std::string(term) + "'";
  if (!described && status != 1) {  // 1: found, but a hard-copy terminal
    return "unknown TERM " + name + "; set it to your terminal's type";
  }
  if (!addressable) {
    return "terminal type " + name + " cannot move the cursor; use a full-screen terminal";
  }
  if (width > Terminal::MOST_COLUMNS || height > Terminal::MOST_ROWS) {
    return "terminal too large (" + std::to_string(width) + "x" + std::to_string(height) +
           ", at most " + std::to_string(Terminal::MOST_COLUMNS) + "x" +
           std::to_string(Terminal::MOST_ROWS) + "); make it smaller";
  }
  return "";
}

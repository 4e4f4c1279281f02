#ifndef TERMINALPROBE_H
#define TERMINALPROBE_H

#include <string>

// The check behind the game's refusal of a terminal it cannot draw on, asked
// before any manager exists.
class TerminalProbe {
 public:
  // Why the terminal named by TERM cannot show the game (TERM unset, no
  // description of it, no way to move the cursor, or a size beyond
  // Terminal::MOST_COLUMNS by Terminal::MOST_ROWS), in one sentence that
  // says what to do; "" when it can. Reads the terminal description only:
  // nothing is written to the terminal, and a running curses is undisturbed.
  static std::string problem();
};

#endif

#ifndef TERMINALPROBE_H
#define TERMINALPROBE_H

#include <string>

// The check behind the game's refusal of a terminal it cannot use, asked
// before any manager exists.
class TerminalProbe {
 public:
  // Why the game cannot run on its terminal (its input or output not a
  // terminal, TERM unset, no description of it, no way to move the cursor,
  // or a size beyond Terminal::MOST_COLUMNS by Terminal::MOST_ROWS), in one
  // sentence that says what to do; "" when it can. Asks the terminal's owner
  // only: nothing is written to the terminal, and a running curses is
  // undisturbed.
  static std::string problem();
};

#endif

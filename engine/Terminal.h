// No member runs in a signal handler; the crash restore it prepares does.
#ifndef TERMINAL_H
#define TERMINAL_H

#include <termios.h>

#include <cstdio>

// The terminal the game runs on, and every change the game makes to it. One
// table (in Terminal.cpp) lists those changes: the terminal's settings
// (echo, canonical mode, flow control, ...) and the screen's modes (the
// alternate screen, cursor, keypad, mouse reports, colours), each row saying
// how it is made and what undoes it. Taking the terminal, giving it back (at
// the end and for Ctrl-Z), taking it again and the crash restore's prepared
// bytes all come from that table, so a change added there is undone on every
// path. Nothing else in the engine sets the terminal's modes or touches its
// descriptors.
class Terminal {
 public:
  static Terminal *getInstance();

  // Curses' streams instead of the process's standard output and input; only
  // before the first getInstance() (the tests' own pseudo-terminal).
  static void setStreams(FILE *out, FILE *in);

  // The largest terminal the game draws on: a bigger one is refused at start,
  // and one resized beyond it during play is drawn at this size.
  static constexpr int MOST_COLUMNS = 1000;
  static constexpr int MOST_ROWS = 1000;

  // Before curses changes anything: the settings from before the game read,
  // and the crash restore prepared from the table and armed. Once; later
  // calls do nothing.
  void prepare();
  // Starts curses on the terminal and makes every change of the table (after
  // prepare(), which it calls if nothing has); false when curses cannot use
  // it.
  bool take();
  // Undoes every change (the screen's modes through curses, the settings as
  // they were). Does nothing when the game does not hold the terminal, or
  // from the background.
  void giveBack();
  // After a stop: every change made again and the whole screen repainted, at
  // whatever size the terminal has now. False, and nothing touched, when the
  // game is not in the terminal's foreground.
  bool takeAgain();

  bool isHeld() const;        // between take (or takeAgain) and giveBack
  bool inForeground() const;  // the terminal's foreground is this process group, or it has none
  // The terminal the keys come from has hung up (a pseudo-terminal whose
  // other end is closed, a lost line). Never waits.
  bool hungUp() const;
  // Drops what the terminal holds unread, curses' buffer included; not from
  // the background.
  void dropInput();

  // Around a frame's reading: a read never waits for the rest of a sequence
  // that was cut off; it gives up at once instead.
  void beginReading();
  void endReading();

  // Follows a resize noted since the last call, at most MOST_COLUMNS by
  // MOST_ROWS.
  void followSize();
  // The size to draw at: the kernel's, or the terminal description's where
  // the kernel has none, each bounded by MOST_COLUMNS and MOST_ROWS; 0 where
  // neither knows.
  void sizeNow(int *width, int *height) const;
  // The same unbounded: the kernel's, else the terminal description's (the
  // one in use, where one is), 0 where neither knows.
  void fullSize(int *width, int *height) const;

 private:
  Terminal();

  int outFd;           // where curses writes and the settings are made
  int inFd;            // where it reads
  bool prepared;       // prepare() has run
  bool held;           // see isHeld()
  bool haveModes;      // the settings could be read (a terminal, not a file)
  termios shellModes;  // the settings from before the game
  termios gameModes;   // the settings while the game holds the terminal
  int inputFlags;      // the input's file status flags from before the game
  int describedWidth;  // the terminal description's size, 0 where it has none
  int describedHeight;
};

#endif

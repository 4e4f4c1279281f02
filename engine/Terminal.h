// No member runs in a signal handler; the crash restore it prepares does.
#ifndef TERMINAL_H
#define TERMINAL_H

#include <termios.h>

#include <cstdio>
#include <string>
#include <vector>

// Curses' window type, declared here so that no header outside the engine's
// sources drags in curses' macros. The reserved name is curses' own.
// NOLINTBEGIN(bugprone-reserved-identifier)
struct _win_st;
typedef struct _win_st WINDOW;
// NOLINTEND(bugprone-reserved-identifier)

// The terminal the game runs on, and every change the game makes to it. One
// table (in Terminal.cpp) lists those changes: the terminal's settings
// (echo, canonical mode, flow control, ...), the screen's modes (the
// alternate screen, cursor, keypad, mouse reports, colours) and how curses
// reads (no waiting), each row saying how it is made and what undoes it.
// Taking the terminal, giving it back (at the end and for a stop), taking it
// again and the crash restore's prepared bytes all come from that table, so
// a change added there is undone on every path. Nothing else in the engine
// sets the terminal's modes, reads its description or touches its
// descriptors.
//
// The keys are read through an open file of the game's own, on the same
// terminal, that never waits: the one the game inherited is the shell's
// (and, on a terminal, its own output's), and its flags stay as they are.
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

  // What TERM's description says of the terminal. Read on the output's
  // descriptor the first time it is asked for, and again only once TERM has
  // changed; reading it writes nothing and leaves a running curses as it was.
  struct Description {
    bool known;          // TERM names a terminal type there is a description of
    bool canMoveCursor;  // a screen whose cursor can be moved (not a printing terminal)
    int width;           // the size it gives, 0 where it gives none
    int height;
  };
  Description description() const;
  bool readsATerminal() const;   // the keys come from a terminal
  bool writesATerminal() const;  // the picture goes to one

  // Before curses changes anything, and only once the game is in the
  // terminal's foreground (the shell's own settings are on it then): the
  // settings from before the game read, and the crash restore prepared from
  // the table and armed. Once; later calls do nothing.
  void prepare();
  // Starts curses on the terminal and makes every change of the table (after
  // prepare(), which it calls if nothing has); false when curses cannot use
  // it. Once curses has started, the same as takeAgain().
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

  // One key, or mouse report, as curses gives it (its ERR when none); never
  // waits, and writes nothing to the terminal. A sequence cut off before its
  // end is given up on at once.
  int readKey();

  // Follows a resize noted since the last call, at most MOST_COLUMNS by
  // MOST_ROWS. The screen is repainted by the next frame's drawing.
  void followSize();
  // The size to draw at: the kernel's, or the terminal description's where
  // the kernel has none, each bounded by MOST_COLUMNS and MOST_ROWS; 0 where
  // neither knows.
  void sizeNow(int *width, int *height) const;
  // The same unbounded.
  void fullSize(int *width, int *height) const;

 private:
  Terminal();

  void readDescription() const;  // description(), when TERM is not the one last read
  void openReading();            // readFd and keysIn, once
  void makeChanges();            // every row's curses call

  int outFd;           // where curses writes and the settings are made
  int inFd;            // the input the game inherited, never changed
  int readFd;          // the game's own open file of the input's terminal, or inFd
  FILE *keysIn;        // curses' input stream, on readFd
  WINDOW *keys;        // what curses reads through: a pad, which a read never refreshes
  bool prepared;       // prepare() has run
  bool cursesStarted;  // take() has started curses, which runs (given back or not) from then on
  bool held;           // see isHeld()
  bool haveModes;      // the settings could be read (a terminal, not a file)
  termios shellModes;  // the settings from before the game
  termios gameModes;   // the settings while the game holds the terminal
  // The description as last read, for the TERM it was read for.
  mutable bool described;
  mutable std::string describedTerm;
  mutable Description describedAs;
  mutable std::vector<std::string> undoes;  // each row's undo on the screen, "" for none
};

#endif

// In a signal handler: giveTerminalBack() only. prepare() and setArmed() run outside one.
#ifndef CRASHRESTORE_H
#define CRASHRESTORE_H

// The terminal's safety net: what a crash needs to give the terminal back,
// made ready while curses is sound, and the writer that sends it from inside
// a crash signal's handler, where curses cannot be trusted and no curses
// call, allocation or formatting is safe.
class CrashRestore {
 public:
  // Prepares the bytes that leave the game's screen (mouse reports off,
  // colours, keypad, cursor, normal screen) and the terminal's settings from
  // before curses, for curses' terminal on outFd (its writes and modes) and
  // inFd (its reads). Once curses has started; arms the restore.
  static void prepare(int outFd, int inFd);

  // Armed while curses holds the terminal: off when it is given back (shut
  // down, Ctrl-Z), on again when it is taken.
  static void setArmed(bool armed);

  // Writes the prepared bytes, puts the settings from before the game back
  // and drops the keys typed at the terminal, with only calls that are safe
  // in a signal handler. Does nothing unless armed.
  static void giveTerminalBack();
};

#endif

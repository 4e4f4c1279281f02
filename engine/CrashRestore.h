// In a signal handler: giveTerminalBack() only. prepare() and setArmed() run outside one.
#ifndef CRASHRESTORE_H
#define CRASHRESTORE_H

#include <termios.h>

#include <cstddef>

// The terminal's safety net: what a crash needs to give the terminal back,
// made ready by the terminal's owner (Terminal) from its table of changes,
// and the writer that sends it from inside a crash signal's handler, where
// curses cannot be trusted and no curses call, allocation or formatting is
// safe.
class CrashRestore {
 public:
  // The most bytes it keeps to undo the game's screen.
  static constexpr std::size_t ROOM = 512;

  // Keeps copies of the bytes that undo the game's screen (at most ROOM of
  // them) and of the settings from before the game (none when null), for the
  // terminal written and set on outFd and read on inFd. Disarmed.
  static void prepare(int outFd, int inFd, const termios *settings, const char *bytes,
                      std::size_t length);

  // Armed while the game holds the terminal, or is about to take it: off
  // once it is given back (shut down, Ctrl-Z), on again before it is taken.
  static void setArmed(bool armed);

  // Writes the prepared bytes, puts the settings from before the game back
  // and drops the keys typed at the terminal, with only calls that
  // are safe in a signal handler. Does nothing unless armed, or from the
  // background (the shell has the terminal).
  static void giveTerminalBack();
};

#endif

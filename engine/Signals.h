// No member runs in a signal handler; the handlers behind them note a signal, or call CrashRestore.
#ifndef SIGNALS_H
#define SIGNALS_H

// The game's signal handling, called by the game manager outside any handler.
// Every signal whose default action ends the process is noted and ends the
// game after its frame, through the normal shut-down; a crash signal gives
// the terminal back from inside its handler and the process dies of it;
// Ctrl-Z, a resize and a continue after any stop are noted and carried out
// between frames. A signal ignored when the game started stays ignored.
class Signals {
 public:
  // Installs the handlers, before curses starts (it then installs none of
  // its own): a signal at any moment after this gives the terminal back.
  static void catchAll();

  // Ctrl-Z held off while the terminal changes hands (start-up, shut-down, a
  // stop and the return from it): one arriving then waits, and is taken up
  // between frames.
  static void holdStops(bool hold);

  // The signal that asked the game to end (the first of them, when more
  // came), or 0; set by the game manager for a terminal that hung up.
  static int getCaughtSignal();
  static void setCaughtSignal(int signalNumber);

  // A stop asked for (Ctrl-Z), to be carried out between frames.
  static bool getStopRequested();
  static void setStopRequested(bool requested);

  // A resize came since the last call (curses does not follow one itself
  // once these handlers are in place).
  static bool takeResizeNoted();

  // The game was continued (SIGCONT) since the last call: after its own
  // stop, or after one another process made (SIGSTOP, or SIGTTIN and SIGTTOU
  // sent to it), which may have left the terminal as the shell likes it.
  static bool takeContinued();

  // Stops the process as Ctrl-Z's default action would, so that the shell
  // sees a stopped job; returns once it is continued, with stops held off.
  // Where nothing could continue it (its process group orphaned, as when the
  // game leads its own session), the kernel drops the stop and this returns
  // at once. Only while stops are held off.
  static void stopAsTheDefaultWould();
  // Stops the game's process group as the terminal stops a job in the
  // background that would take it (SIGTTOU); returns once continued, or at
  // once where that signal is ignored or nothing could continue the group.
  static void stopAsInTheBackground();
};

#endif

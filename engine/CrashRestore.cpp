// In a signal handler: giveTerminalBack() only; never prepare() (curses) or setArmed().
#include "CrashRestore.h"

#include <ncurses.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

namespace {
// A plain struct of static storage: zeroed before anything runs, and reached
// without an initialisation guard, so the handler may touch it.
struct Prepared {
  volatile std::sig_atomic_t armed;  // curses holds the terminal
  int outFd;                         // where curses writes and sets the modes
  int inFd;                          // where it reads
  bool haveModes;
  termios modes;    // the terminal's settings before curses took it over
  char bytes[256];  // mouse reports off, colours, keypad, cursor, normal screen
  std::size_t length;
};

Prepared &prepared() {
  static Prepared restore;
  return restore;
}

// A terminal capability that the terminal has (tigetstr gives null for one it
// lacks and -1 for a name that is no string capability).
bool isCapability(const char *text) {
  return text != nullptr && reinterpret_cast<std::intptr_t>(text) != -1;
}

void appendCapability(Prepared &restore, const char *text) {
  if (!isCapability(text)) {
    return;
  }
  const std::size_t length = std::strlen(text);
  if (restore.length + length <= sizeof restore.bytes) {
    std::memcpy(restore.bytes + restore.length, text, length);
    restore.length += length;
  }
}
}  // namespace

// What endwin sends to leave the game's screen, and the terminal's settings
// from before curses. Curses keeps those as the shell's mode; they are read by
// switching to it and straight back.
void CrashRestore::prepare(int outFd, int inFd) {
  Prepared &restore = prepared();
  restore.armed = 0;
  restore.outFd = outFd;
  restore.inFd = inFd;
  reset_shell_mode();
  restore.haveModes = tcgetattr(restore.outFd, &restore.modes) == 0;
  reset_prog_mode();
  restore.length = 0;
  // Curses reports the mouse through the terminal's own sequence for it, or
  // the common one when the terminal names none.
  if (isCapability(tigetstr("kmous"))) {
    const char *mouse = tigetstr("XM");
#ifdef WILDJOG_NO_TIPARM
    // macOS's system curses (5.7) has only X/Open's tparm, of nine parameters.
    const char *off = isCapability(mouse)
                          ? tparm(const_cast<char *>(mouse), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L)
                          : nullptr;
#else
    const char *off = isCapability(mouse) ? tiparm(mouse, 0) : nullptr;
#endif
    appendCapability(restore, off != nullptr ? off : "\033[?1000l");
  }
  appendCapability(restore, tigetstr("sgr0"));
  appendCapability(restore, tigetstr("op"));
  appendCapability(restore, tigetstr("rmkx"));
  appendCapability(restore, tigetstr("cnorm"));
  appendCapability(restore, tigetstr("rmcup"));
  restore.armed = 1;
}

void CrashRestore::setArmed(bool armed) { prepared().armed = armed ? 1 : 0; }

void CrashRestore::giveTerminalBack() {
  const Prepared &restore = prepared();
  if (restore.armed == 0) {
    return;
  }
  std::size_t written = 0;
  while (written < restore.length) {
    const ssize_t n = write(restore.outFd, restore.bytes + written, restore.length - written);
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (restore.haveModes) {
    tcsetattr(restore.outFd, TCSANOW, &restore.modes);
  }
  tcflush(restore.inFd, TCIFLUSH);
}

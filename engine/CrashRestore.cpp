// In a signal handler: giveTerminalBack() only; never prepare() or setArmed().
#include "CrashRestore.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {
// A plain struct of static storage: zeroed before anything runs, and reached
// without an initialisation guard, so the handler may touch it.
struct Prepared {
  volatile std::sig_atomic_t armed;  // the game holds the terminal
  int outFd;                         // where the game writes and sets the settings
  int inFd;                          // where it reads
  bool haveModes;
  termios modes;                   // the terminal's settings before the game
  char bytes[CrashRestore::ROOM];  // what undoes the game's screen
  std::size_t length;
};

Prepared &prepared() {
  static Prepared restore;
  return restore;
}
}  // namespace

void CrashRestore::prepare(int outFd, int inFd, const termios *settings, const char *bytes,
                           std::size_t length) {
  Prepared &restore = prepared();
  restore.armed = 0;
  restore.outFd = outFd;
  restore.inFd = inFd;
  restore.haveModes = settings != nullptr;
  if (settings != nullptr) {
    restore.modes = *settings;
  }
  restore.length = length < sizeof restore.bytes ? length : sizeof restore.bytes;
  std::memcpy(restore.bytes, bytes, restore.length);
}

void CrashRestore::setArmed(bool armed) { prepared().armed = armed ? 1 : 0; }

void CrashRestore::giveTerminalBack() {
  const Prepared &restore = prepared();
  if (restore.armed == 0) {
    return;
  }
  // tcgetpgrp and getpgrp are safe in a handler; a terminal with no
  // foreground to tell (not a terminal, or gone) is written to as before.
  const pid_t foreground = tcgetpgrp(restore.outFd);
  if (foreground >= 0 && foreground != getpgrp()) {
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

// In a signal handler: the on...Signal functions only (they note, or call CrashRestore); no other.
#include "Signals.h"

#include <csignal>

#include "CrashRestore.h"

namespace {
// The signals whose default action ends the process: Ctrl-C, Ctrl-\, kill, a
// closed terminal, and the timers, limits and broken pipes of the others.
// They end the game through the normal shut-down, so the terminal is given
// back and the log is written, and are raised again once it is done.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
// The signals of a crash: the terminal is given back as well as a signal
// handler safely can, then the process dies of the signal, with its core.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// The signal that asked the game to end. A function-local static with a
// constant initialiser needs no guard, so the handler may touch it.
volatile std::sig_atomic_t &caughtSignal() {
  static volatile std::sig_atomic_t signalNumber = 0;
  return signalNumber;
}

// A stop asked for (Ctrl-Z), to be carried out between frames.
volatile std::sig_atomic_t &stopRequested() {
  static volatile std::sig_atomic_t requested = 0;
  return requested;
}

// The crash signals' actions from before the game's, in kCrashSignals' order.
struct sigaction *previousCrashActions() {
  static struct sigaction previous[kCrashSignalCount];
  return previous;
}

// The first signal is the one the game ends by; the mask holds the others off
// while it is noted.
void onEndingSignal(int signalNumber) {
  if (caughtSignal() == 0) {
    caughtSignal() = signalNumber;
  }
}

// Only noted: giving the terminal back and taking it again are curses' work,
// which no signal handler may do.
void onStopSignal(int) { stopRequested() = 1; }

// A resize, to be followed between frames.
volatile std::sig_atomic_t &resizeNoted() {
  static volatile std::sig_atomic_t noted = 0;
  return noted;
}

void onResizeSignal(int) { resizeNoted() = 1; }

// A continue, to be answered between frames.
volatile std::sig_atomic_t &continueNoted() {
  static volatile std::sig_atomic_t noted = 0;
  return noted;
}

void onContinueSignal(int) { continueNoted() = 1; }

// Sent by a process (kill, raise, abort, sigqueue), not raised by a fault.
bool wasSent(const siginfo_t *info) {
  if (info == nullptr) {
    return true;
  }
  switch (info->si_code) {
    case SI_USER:
    case SI_QUEUE:
#ifdef SI_TKILL
    case SI_TKILL:
#endif
#ifdef SI_LWP
    case SI_LWP:
#endif
      return true;
    default:
      return false;
  }
}

void onCrashSignal(int signalNumber, siginfo_t *info, void *) {
  CrashRestore::giveTerminalBack();
  for (int i = 0; i < kCrashSignalCount; ++i) {
    if (kCrashSignals[i] == signalNumber) {
      sigaction(signalNumber, &previousCrashActions()[i], nullptr);
    }
  }
  // A fault comes again when the handler returns, now to the action from
  // before (a sanitizer's report, or death with a core); a signal that was
  // sent (kill, abort) is sent again, and arrives on the return.
  if (wasSent(info)) {
    raise(signalNumber);
  }
}

// A signal ignored when the game started (by nohup, or a launcher) stays
// ignored. Curses never ignores one, so its handlers do not hide that.
bool startedIgnored(int signalNumber) {
  struct sigaction current = {};
  return sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// Installed before curses starts, which then leaves them alone (it sets its
// own only over a default action). Ctrl-\ is a key a player can hit: left at
// its default it would leave the terminal on the game's screen with the
// cursor hidden.
void catchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kEndingSignals) {
    sigaddset(&action.sa_mask, signalNumber);
  }
  action.sa_flags = 0;  // no SA_RESTART: the frame's sleep ends at once
  for (const int signalNumber : kEndingSignals) {
    if (!startedIgnored(signalNumber)) {
      sigaction(signalNumber, &action, nullptr);
    }
  }
}

// Installs a handler that only notes its signal, unless the signal was
// ignored when the game started.
void catchUnlessIgnored(int signalNumber, void (*handler)(int), int flags) {
  if (startedIgnored(signalNumber)) {
    return;
  }
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

// The game's own handler for Ctrl-Z, in place of the one curses would
// install (which would end and redraw the screen inside the signal, whatever
// the game was doing). No SA_RESTART: the frame's sleep ends at once.
void catchStopSignal() { catchUnlessIgnored(SIGTSTP, onStopSignal, 0); }

// The game's own handler for a resize, in place of curses' (which would take
// the terminal's size unbounded, in the middle of a read): the terminal's
// owner follows it between frames, at a size it can draw.
void catchResizeSignal() { catchUnlessIgnored(SIGWINCH, onResizeSignal, SA_RESTART); }

// A stop the game did not make gives it no word before, only this after:
// the shell has had the terminal meanwhile. SA_RESTART: a write to the
// terminal that the stop cut into goes on.
void catchContinueSignal() { catchUnlessIgnored(SIGCONT, onContinueSignal, SA_RESTART); }

// A crash from a stack overflow has no stack left to run its handler on, so
// it gets one of its own, unless another (a sanitizer's) is already set.
void provideSignalStack() {
  alignas(16) static char stack[64 * 1024];
  stack_t current = {};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) {
    return;
  }
  stack_t own = {};
  own.ss_sp = stack;
  own.ss_size = sizeof stack;
  sigaltstack(&own, nullptr);
}

void catchCrashSignals() {
  provideSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = onCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int i = 0; i < kCrashSignalCount; ++i) {
    if (!startedIgnored(kCrashSignals[i])) {
      sigaction(kCrashSignals[i], &action, &previousCrashActions()[i]);
    }
  }
}
}  // namespace

void Signals::catchAll() {
  catchEndingSignals();
  catchCrashSignals();
  catchStopSignal();
  catchResizeSignal();
  catchContinueSignal();
}

bool Signals::takeResizeNoted() {
  const bool noted = resizeNoted() != 0;
  resizeNoted() = 0;
  return noted;
}

void Signals::holdStops(bool hold) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &stops, nullptr);
}

bool Signals::takeContinued() {
  const bool noted = continueNoted() != 0;
  continueNoted() = 0;
  return noted;
}

int Signals::getCaughtSignal() { return caughtSignal(); }

void Signals::setCaughtSignal(int signalNumber) { caughtSignal() = signalNumber; }

bool Signals::getStopRequested() { return stopRequested() != 0; }

void Signals::setStopRequested(bool requested) { stopRequested() = requested ? 1 : 0; }

void Signals::stopAsTheDefaultWould() {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, nullptr);
  raise(SIGTSTP);    // held off until
  holdStops(false);  // here, where the process stops
  holdStops(true);
  catchStopSignal();
}

void Signals::stopAsInTheBackground() { kill(0, SIGTTOU); }

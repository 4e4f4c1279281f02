#ifndef CHILDCHECKS_H
#define CHILDCHECKS_H

#include <cstdio>
#include <cstdlib>
#include <string>

// The checks of a test run in a fresh copy of the test process (a death
// test's child): each failed one reported on stderr, and the child's exit
// status 0 only when all held.
class ChildChecks {
 public:
  void expect(bool ok, const std::string &what) {
    if (!ok) {
      std::fprintf(stderr, "failed: %s\n", what.c_str());
      failed = true;
    }
  }
  // Ends the child as exit() does: the log and other streams flushed.
  [[noreturn]] void finish() const { std::exit(failed ? 1 : 0); }
  // Ends it at once, with no exit handlers: what curses holds of its screen
  // is no leak to look for.
  [[noreturn]] void finishAtOnce() const { std::_Exit(failed ? 1 : 0); }

 private:
  bool failed = false;
};

#endif

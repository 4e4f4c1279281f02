#ifndef TERMINALBACK_H
#define TERMINALBACK_H

// What the tests of the game's ways out share: whether the shell got its
// terminal back as it left it, how long the game took to go, and a game's
// stderr checked by the test itself.
#include <signal.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "Reliability.h"

namespace e2e {
namespace reliability {

// One of tmux's flags for the pane ("#{mouse_any_flag}"): true when it is 1.
inline bool paneFlag(const GameTerminal &game, const std::string &flag) {
  return paneTmux(game, "display-message -p '#{" + flag + "}'") == "1\n";
}

// After the game has exited: the terminal settings as before it started,
// the normal screen, the cursor shown, no mouse reports and the cursor keys
// in their normal mode.
inline ::testing::AssertionResult terminalGivenBack(GameTerminal &game) {
  std::ostringstream problems;
  if (game.sttyAfter().empty() || game.sttyAfter() != game.sttyBefore()) {
    problems << "terminal settings before: " << game.sttyBefore() << "after: " << game.sttyAfter()
             << "\n";
  }
  if (game.alternateScreen()) {
    problems << "the alternate screen is still in use\n";
  }
  if (!game.cursorVisible()) {
    problems << "the cursor is still hidden\n";
  }
  if (paneFlag(game, "mouse_any_flag")) {
    problems << "the terminal still reports the mouse\n";
  }
  if (paneFlag(game, "keypad_cursor_flag")) {
    problems << "the cursor keys are still in application mode\n";
  }
  if (!problems.str().empty()) {
    return ::testing::AssertionFailure() << problems.str() << game.screen().picture();
  }
  return ::testing::AssertionSuccess();
}

// How many times `part` is in `text` (a log's lines, say).
inline int countOf(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// fg, then the same bookkeeping as the start: status and terminal settings.
inline ::testing::AssertionResult resume(GameTerminal &game) {
  std::remove((game.dir() + "/rc").c_str());
  game.type("fg; echo $? > rc.tmp; stty -g > stty.after; mv rc.tmp rc");
  game.press("Enter");
  const auto begin = Clock::now();
  while (!game.alternateScreen() && msSince(begin) < 5000 * slowdown()) {
    pauseMs(kPollMs);
  }
  return game.alternateScreen() ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure() << "fg did not bring the game back";
}

// Milliseconds until the process is gone, polled every millisecond; -1 if it
// is still there after limitMs.
inline long long msUntilGone(int pid, long long limitMs) {
  const auto begin = Clock::now();
  while (!processGone(pid)) {
    if (msSince(begin) > limitMs) {
      return -1;
    }
    pauseMs(kFinePollMs);
  }
  return msSince(begin);
}

// The game's stderr, taken away from the harness, whose end-of-run check
// wants it empty: for the tests that expect a line there.
inline std::string takeStderr(GameTerminal &game) {
  const std::string text = game.stderrText();
  const std::string path = game.dir() + "/stderr";
  std::rename(path.c_str(), (path + ".checked").c_str());
  return text;
}

inline void printFigure(const std::string &what, long long ms) {
  std::printf("[ figure  ] %s: %s\n", what.c_str(),
              ms < 0 ? "not within the limit" : (std::to_string(ms) + " ms").c_str());
  std::fflush(stdout);
}

}  // namespace reliability
}  // namespace e2e

#endif

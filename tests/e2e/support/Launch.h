#ifndef LAUNCH_H
#define LAUNCH_H

#include <string>
#include <utility>
#include <vector>

// The one way the end-to-end tests start the game, however they start it:
// from the pane's shell (GameTerminal), as a process leading its own session
// or a shell's job (OwnSession, FrameTimeTest, JobControlTest), or in a
// command line of a test's own (FrontDoorTest). Whichever way, the game gets
// the environment the harness promises: TERM set, LINES and COLUMNS unset,
// the sanitizers' options (an error aborts, so that the status shows it),
// and nothing of the caller's own settings of curses or the game (NO_COLOR,
// ESCDELAY, TABSIZE, NCURSES_*) or of a tmux around the tests; then what the
// test adds, which wins over all of it.
namespace e2e {

struct GameLaunch {
  std::string term;                                              // TERM
  std::vector<std::pair<std::string, std::string>> environment;  // added, after the harness's own
  std::vector<std::string> unset;  // names taken out after that (TERM, for a refusal)
  std::string wrapper;             // shell words run in front of the binary, or ""
  std::string arguments;           // shell words after it, or ""

  // The command, as a shell runs it: `exec`, redirections and a working
  // directory are the caller's.
  std::string commandLine() const;
  // Replaces the calling process, a child made for the game, with the game;
  // exits 127 where it cannot.
  [[noreturn]] void exec() const;
};

// The binary's path, for a test that looks at the file itself; it is started
// only through a GameLaunch.
const std::string &gameBinary();

// A variable of the caller's environment that never reaches the game (nor
// the pane's shell): LINES, NO_COLOR, a tmux's TMUX, ...
bool keptFromTheGame(const std::string &name);

// The shell's quoting of one word.
std::string shellWord(const std::string &word);

}  // namespace e2e

#endif

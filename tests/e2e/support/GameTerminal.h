#ifndef GAMETERMINAL_H
#define GAMETERMINAL_H

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Launch.h"

// Plays the real wildjog binary in a real terminal: a tmux server of its own,
// 80 columns by 24 rows, with a shell in its one pane from which the game is
// started. Everything a player sees is read back from tmux.
namespace e2e {

constexpr int kColumns = 80;
constexpr int kRows = 24;

// Linux, where a test can preload a library into the game (LD_PRELOAD) and
// read /proc; CMake decides (cmake/Platform.cmake).
constexpr bool kOnLinux = WILDJOG_E2E_LINUX;

// ASan's options for the game with a library preloaded: in a sanitizer build
// the library comes before the sanitizer's runtime, which would refuse that.
constexpr const char *kPreloadAsanOptions =
    "abort_on_error=1:detect_leaks=1:verify_asan_link_order=0";

// How many times slower than a plain build on a quick machine the game may
// run: three in a sanitizer build, times WILDJOG_E2E_SLOWDOWN (a whole number,
// 1 when unset) for a slow or emulated machine. Every wait and every bound
// on time stretches by it.
int slowdown();
std::chrono::milliseconds scaled(int milliseconds);
// A bound on real time, stretched by slowdown() but kept to half of
// `faultMs`, the delay the fault it is there to catch would add, so that
// however slow the machine the fault still shows.
long boundBelowFault(long milliseconds, long faultMs);

// WILDJOG_E2E_EMULATED=1: the game runs under a user-mode emulator, which
// writes lines of its own to the game's stderr (a signal's core dump, as
// "qemu: uncaught target signal 3 (Quit) - core dumped"). Only then are
// those lines left out of what the tests read back as the game's stderr.
bool underEmulator();
std::string withoutEmulatorLines(const std::string &stderrText);

// One cell as tmux holds it. Colours are terminal colour numbers, -1 for the
// terminal's default.
struct Cell {
  char ch = ' ';
  int fg = -1;
  int bg = -1;
  bool bold = false;
};

// One capture of the pane: kRows rows of exactly kColumns characters.
class Screen {
 public:
  Screen() = default;
  explicit Screen(const std::string &capture);  // capture-pane -p output

  const std::string &row(int y) const { return rows_[y]; }
  char at(int x, int y) const;
  // length characters of row y from column x
  std::string text(int x, int y, int length) const;
  bool contains(const std::string &text) const;
  bool operator==(const Screen &other) const { return rows_ == other.rows_; }
  bool operator!=(const Screen &other) const { return rows_ != other.rows_; }

  // The rows, numbered, trailing blanks dropped: how a failure shows the screen.
  std::string picture() const;

 private:
  std::vector<std::string> rows_ = std::vector<std::string>(kRows, std::string(kColumns, ' '));
};

// Parses capture-pane -p -e output as one stream of text and SGR sequences
// (tmux carries attributes across line ends) into kRows x kColumns cells.
std::vector<std::vector<Cell>> parseCells(const std::string &capture);

// A picture written in a test as the screen looks: rows separated by '\n',
// one leading newline ignored (so a raw literal can start on its own line),
// trailing blanks insignificant.
std::vector<std::string> pictureRows(const std::string &picture);

class GameTerminal {
 public:
  GameTerminal();   // temporary directory, tmux server, shell; no game yet
  ~GameTerminal();  // kills the game (by pid) and the server; keeps the directory on failure
  GameTerminal(const GameTerminal &) = delete;
  GameTerminal &operator=(const GameTerminal &) = delete;

  // Starts the game from the shell (GameLaunch: the harness's environment and
  // the test's) and waits, up to timeoutMs stretched for a slow machine, until
  // it has taken the terminal over. May be called again once the game has
  // exited.
  ::testing::AssertionResult start(int timeoutMs = 10000);
  // Starts it as a job in the shell's background (`&`), and waits only for
  // its pid; `fg` (TerminalBack.h's resume) brings it to the front.
  ::testing::AssertionResult startInTheBackground();
  // The terminal type the game is started with; by default the pane's own.
  void setGameTerm(const std::string &term) { launch_.term = term; }
  // One more variable for the game's environment, from the next start on;
  // it wins over the harness's own.
  void addGameEnv(const std::string &name, const std::string &value);
  // Shell words run in front of the binary (setpriv, valgrind, `env
  // --ignore-signal=INT --`), from the next start on.
  void setWrapper(const std::string &words) { launch_.wrapper = words; }
  // The directory the game is started in, from the next start on; the test's
  // own by default. Its pid, status, stderr and settings files stay there.
  void setWorkdir(const std::string &dir) { workdir_ = dir; }

  const std::string &dir() const { return dir_; }
  int pid() const { return pid_; }

  // Keys. Named keys as tmux knows them (Up, Down, Left, Right, Escape,
  // Enter, Tab, Space); all keys of one call go to the pane together.
  void press(std::initializer_list<std::string> keys);
  void press(const std::string &key) { press({key}); }
  void type(const std::string &text);  // literal characters
  void sendBytes(const std::vector<unsigned char> &bytes);
  int keysSent() const { return keysSent_; }  // keys and characters, all runs

  // Reading.
  Screen screen();
  std::vector<std::vector<Cell>> cells();
  bool alternateScreen();  // the terminal's alternate screen is in use
  bool cursorVisible();
  int pendingInput();  // bytes typed at the game's terminal not read yet

  // Waiting: polls about every 10 ms. Fails, with expected and actual
  // pictures, on timeout, as soon as the game has exited, or when the screen
  // has stood still on a wrong picture for a while with no key left unread.
  ::testing::AssertionResult waitFor(const std::function<bool(const Screen &)> &predicate,
                                     const std::string &what, int timeoutMs = 5000);
  // The whole screen equals the picture (rows missing from it are blank).
  ::testing::AssertionResult waitForScreen(const std::string &picture, int timeoutMs = 5000);
  // Rows first.. of the screen equal the picture's rows.
  ::testing::AssertionResult waitForRows(int first, const std::string &picture,
                                         int timeoutMs = 5000);
  // The look that ended the last wait that succeeded: the screen its
  // condition held for. A new look may catch a frame half drawn, as the
  // first frames and a resize repaint the whole screen.
  const Screen &seen() const { return seen_; }
  // Waits until the screen differs from `before` and holds still, or, when a
  // key changes nothing, until the game has read every key and a few frames
  // have gone by.
  Screen settle(const Screen &before);
  // Sends a key and settles.
  Screen step(const std::string &key);

  // The end of a run.
  bool running();
  ::testing::AssertionResult waitForExit(int timeoutMs = 5000);
  bool exited() const;
  int exitStatus() const;  // as the shell saw it ($?)
  std::string sttyBefore() const;
  std::string sttyAfter() const;
  std::string stderrText() const;
  std::string log() const;  // "quillwork.log"
  std::vector<std::string> logLines() const;
  // 'q', then: exit status 0, terminal settings as before, normal screen and
  // cursor back, nothing on stderr.
  ::testing::AssertionResult quitCleanly();

  // Checks that hold for every run: nothing on stderr; for a run that ended,
  // exit status 0. Kills a game still running first. Called by the fixture.
  void checkRunEnd();
  // The status that checkRunEnd expects of a run that ended (0 unless changed).
  void expectExitStatus(int status) { expectedStatus_ = status; }

 private:
  std::string tmux(const std::vector<std::string> &args, int *status = nullptr) const;
  std::string readFile(const std::string &name) const;
  void writeGameScript();          // game.sh, and no file of an earlier run
  bool waitForPid(int timeoutMs);  // the pid game.sh writes, into pid_
  ::testing::AssertionResult waitForRows(int first, const std::vector<std::string> &expected,
                                         int timeoutMs);
  // Polls until the predicate holds ("") or a reason to give up (returned).
  std::string poll(const std::function<bool(const Screen &)> &predicate, int timeoutMs,
                   Screen *last);
  void killGame();

  std::string dir_;
  std::string socket_;
  std::string paneTty_;
  int ttyFd_ = -1;
  int pid_ = -1;
  int expectedStatus_ = 0;
  int keysSent_ = 0;
  Screen seen_;
  GameLaunch launch_;    // how the game is started; an empty term is the pane's
  std::string workdir_;  // where, or "" for dir_
};

// Names each case of a parameterised test after its row's `name`.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row> &info) const {
    return info.param.name;
  }
};

// Fixture for every end-to-end test: `game` is fresh per test, and its run is
// checked at the end whatever the test did.
class E2E : public ::testing::Test {
 protected:
  void TearDown() override { game.checkRunEnd(); }
  GameTerminal game;
};

}  // namespace e2e

#endif

#include "GameTerminal.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestDir.h"

extern char **environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kSession = "wildjog";
constexpr const char *kSocket = "tmux.sock";  // in the test's directory
constexpr int kPollMs = 10;

int elapsedMs(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool fileExists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The richest terminal entry installed that tmux emulates faithfully.
std::string paneTerm() {
  std::vector<std::string> dirs;
  if (const char *own = std::getenv("TERMINFO")) {
    dirs.push_back(own);
  }
  if (const char *home = std::getenv("HOME")) {
    dirs.push_back(std::string(home) + "/.terminfo");
  }
  for (const char *d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                        "/usr/lib/terminfo", "/usr/local/share/terminfo"}) {
    dirs.push_back(d);
  }
  for (const std::string &d : dirs) {
    if (fileExists(d + "/t/tmux-256color") || fileExists(d + "/74/tmux-256color")) {
      return "tmux-256color";
    }
  }
  return "screen";
}

// Side by side is too wide for 80 columns; one after the other, with the
// differing rows starred.
std::string comparison(const std::vector<std::string> &expected, int first, const Screen &actual) {
  std::ostringstream out;
  out << "expected (rows " << first << " to " << first + static_cast<int>(expected.size()) - 1
      << "):\n";
  for (size_t i = 0; i < expected.size(); ++i) {
    const int y = first + static_cast<int>(i);
    std::string have = y < kRows ? actual.row(y) : "";
    have.erase(have.find_last_not_of(' ') + 1);
    char mark = have == expected[i] ? ' ' : '*';
    char number[8];
    std::snprintf(number, sizeof number, "%2d", y);
    out << mark << number << "|" << expected[i] << "\n";
  }
  out << "actual:\n" << actual.picture();
  return out.str();
}

}  // namespace

namespace {

constexpr int kBuildSlowdown =
#ifdef WILDJOG_E2E_SANITIZED
    3;
#else
    1;
#endif

// WILDJOG_E2E_SLOWDOWN: unset or empty is 1; anything but a whole number from
// 1 to 100 stops the run, rather than silently timing with the wrong factor.
int machineSlowdown() {
  const char *text = std::getenv("WILDJOG_E2E_SLOWDOWN");
  if (text == nullptr || *text == '\0') {
    return 1;
  }
  char *end = nullptr;
  errno = 0;
  const long factor = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || factor < 1 || factor > 100) {
    std::fprintf(stderr, "WILDJOG_E2E_SLOWDOWN=%s: not a whole number from 1 to 100\n", text);
    std::exit(2);
  }
  return static_cast<int>(factor);
}

}  // namespace

int slowdown() {
  static const int factor = kBuildSlowdown * machineSlowdown();
  return factor;
}

long boundBelowFault(long milliseconds, long faultMs) {
  return std::min(milliseconds * slowdown(), faultMs / 2);
}

namespace {
// How crowded the processors this test may run on are: the load average over
// their number, from 1 to 8. On a crowded machine a frame comes that much
// later, and a key is given that much longer to show before it is taken to
// have changed nothing.
int crowding() {
  double load = 0;
  if (::getloadavg(&load, 1) != 1) {
    return 1;
  }
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = CPU_COUNT(&allowed);
  }
#endif
  const double perProcessor = load / static_cast<double>(std::max(processors, 1L));
  return std::clamp(static_cast<int>(std::ceil(perProcessor)), 1, 8);
}
}  // namespace

bool underEmulator() {
  const char *text = std::getenv("WILDJOG_E2E_EMULATED");
  return text != nullptr && std::strcmp(text, "1") == 0;
}

std::string withoutEmulatorLines(const std::string &stderrText) {
  if (!underEmulator()) {
    return stderrText;
  }
  std::string kept;
  std::istringstream in(stderrText);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("qemu: ", 0) != 0) {
      kept += line;
      if (!in.eof()) {
        kept += '\n';
      }
    }
  }
  return kept;
}

std::chrono::milliseconds scaled(int milliseconds) {
  return std::chrono::milliseconds(milliseconds * slowdown());
}

// ---------------------------------------------------------------- Screen

Screen::Screen(const std::string &capture) {
  std::istringstream in(capture);
  std::string line;
  for (int y = 0; y < kRows && std::getline(in, line); ++y) {
    if (static_cast<int>(line.size()) > kColumns) {
      line.resize(kColumns);
    }
    rows_[y] = line + std::string(kColumns - line.size(), ' ');
  }
}

char Screen::at(int x, int y) const {
  if (x < 0 || x >= kColumns || y < 0 || y >= kRows) {
    return '\0';
  }
  return rows_[y][x];
}

std::string Screen::text(int x, int y, int length) const {
  if (y < 0 || y >= kRows || x < 0 || x >= kColumns) {
    return "";
  }
  return rows_[y].substr(x, length);
}

bool Screen::contains(const std::string &text) const {
  for (const std::string &r : rows_) {
    if (r.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string Screen::picture() const {
  std::ostringstream out;
  out << "   |" << std::string(kColumns, '-') << "|\n";
  for (int y = 0; y < kRows; ++y) {
    std::string r = rows_[y];
    r.erase(r.find_last_not_of(' ') + 1);
    char number[8];
    std::snprintf(number, sizeof number, "%2d", y);
    out << " " << number << "|" << r << "\n";
  }
  return out.str();
}

std::vector<std::string> pictureRows(const std::string &picture) {
  std::string text = picture;
  if (!text.empty() && text[0] == '\n') {
    text.erase(0, 1);
  }
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::vector<Cell>> parseCells(const std::string &capture) {
  std::vector<std::vector<Cell>> cells(kRows, std::vector<Cell>(kColumns));
  Cell pen;  // the attributes in force
  int x = 0;
  int y = 0;
  size_t i = 0;
  while (i < capture.size()) {
    const char c = capture[i];
    if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) {
        ++end;
      }
      if (end >= capture.size()) {
        break;
      }
      if (capture[end] == 'm') {
        std::vector<int> params;
        std::string body = capture.substr(i + 2, end - i - 2);
        if (body.empty()) {
          params.push_back(0);
        }
        std::istringstream in(body);
        std::string field;
        while (std::getline(in, field, ';')) {
          params.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
        }
        for (size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) {
            pen = Cell();
          } else if (p == 1) {
            pen.bold = true;
          } else if (p == 22) {
            pen.bold = false;
          } else if (p >= 30 && p <= 37) {
            pen.fg = p - 30;
          } else if (p == 39) {
            pen.fg = -1;
          } else if (p >= 90 && p <= 97) {
            pen.fg = p - 90 + 8;
          } else if (p >= 40 && p <= 47) {
            pen.bg = p - 40;
          } else if (p == 49) {
            pen.bg = -1;
          } else if (p >= 100 && p <= 107) {
            pen.bg = p - 100 + 8;
          } else if ((p == 38 || p == 48) && k + 1 < params.size()) {
            int colour = -1;
            if (params[k + 1] == 5 && k + 2 < params.size()) {
              colour = params[k + 2];
              k += 2;
            } else if (params[k + 1] == 2 && k + 4 < params.size()) {
              k += 4;  // direct colour: not used by this game
            }
            (p == 38 ? pen.fg : pen.bg) = colour;
          }
        }
      }
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      ++y;
      x = 0;
    } else if (y < kRows && x < kColumns) {
      Cell cell = pen;
      cell.ch = c;
      cells[y][x] = cell;
      ++x;
    }
    ++i;
  }
  return cells;
}

// ---------------------------------------------------------------- GameTerminal

GameTerminal::GameTerminal() {
  dir_ = makeTestDir();
  if (dir_.empty()) {
    ADD_FAILURE() << "cannot make a temporary directory under " << tempdir::base() << ": "
                  << std::strerror(errno);
    return;
  }
  // Relative to the directory, where every tmux of ours runs: a socket's
  // path may be no longer than about 100 bytes, and $TMPDIR can be as long.
  socket_ = kSocket;

  int status = 0;
  // Options first, so the pane is born with them: the terminal entry, no
  // wait after Escape, and a size that no client can change. One tmux
  // command a line.
  // clang-format off
  tmux({"set-option", "-g", "default-terminal", paneTerm(), ";",
        "set-option", "-g", "escape-time", "0", ";",
        "new-session", "-d", "-x", std::to_string(kColumns), "-y", std::to_string(kRows),
        "-s", kSession, "-c", dir_, "bash --norc --noprofile", ";",
        "set-option", "-g", "status", "off", ";",
        "set-option", "-g", "window-size", "manual"},
       &status);
  // clang-format on
  if (status != 0) {
    ADD_FAILURE() << "tmux did not start (status " << status << ")";
    return;
  }
  paneTty_ = tmux({"display-message", "-p", "-t", kSession, "#{pane_tty}"});
  paneTty_.erase(paneTty_.find_last_not_of("\n") + 1);
  ttyFd_ = ::open(paneTty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
}

GameTerminal::~GameTerminal() {
  killGame();
  if (ttyFd_ >= 0) {
    ::close(ttyFd_);
  }
  if (!socket_.empty()) {
    tmux({"kill-server"});
  }
  if (dir_.empty()) {
    return;
  }
  if (::testing::Test::HasFailure() || std::getenv("WILDJOG_E2E_KEEP") != nullptr) {
    tempdir::keep(dir_, "the test's directory");
  } else {
    tempdir::remove(dir_);
  }
}

std::string GameTerminal::tmux(const std::vector<std::string> &args, int *status) const {
  std::vector<std::string> words = {WILDJOG_E2E_TMUX, "-S", socket_, "-f", "/dev/null"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) {
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);

  // The server, and so the pane's shell and the game, get the caller's
  // environment less what would change the game's picture or make our tmux
  // think it is nested in the user's: what the game reads is set by start()
  // or by the test itself. The shell finds the test's directory in it.
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    if (!keptFromTheGame(std::string(*e, std::strcspn(*e, "=")))) {
      env.push_back(*e);
    }
  }
  env.push_back("WILDJOG_E2E_DIR=" + dir_);
  // The pane's shell saves no history: it would go to the user's
  // ~/.bash_history, or be written into the directory as it is removed.
  env.push_back("HISTFILE=");
  std::vector<char *> envp;
  for (std::string &e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    if (status != nullptr) {
      *status = -1;
    }
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());  // where the socket is
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (spawned == 0) {
    char chunk[8192];
    ssize_t n;
    while ((n = ::read(out[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) {
        text.append(chunk, static_cast<size_t>(n));
      }
    }
  }
  ::close(out[0]);
  int wstatus = 0;
  if (spawned == 0) {
    while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
    }
  }
  if (status != nullptr) {
    *status = spawned != 0 ? -1 : (WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1);
  }
  return text;
}

std::string GameTerminal::readFile(const std::string &name) const {
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void GameTerminal::writeGameScript() {
  for (const char *f : {"pid", "rc", "rc.tmp", "stty.before", "stty.after", "stderr"}) {
    std::remove((dir_ + "/" + f).c_str());
  }
  pid_ = -1;
  // The terminal's type is the pane's unless the test names another.
  GameLaunch launch = launch_;
  if (launch.term.empty()) {
    launch.term = paneTerm();
  }
  std::ofstream script(dir_ + "/game.sh");
  script << "echo $$ > pid\n";
  if (!workdir_.empty()) {
    script << "cd " << shellWord(workdir_) << " || exit 127\n";
  }
  script << "exec " << launch.commandLine() << " 2> \"$WILDJOG_E2E_DIR/stderr\"\n";
}

bool GameTerminal::waitForPid(int timeoutMs) {
  const auto begin = Clock::now();
  while (elapsedMs(begin) < timeoutMs) {
    std::string text = readFile("pid");
    if (!text.empty() && text.back() == '\n') {
      pid_ = std::atoi(text.c_str());
      return pid_ > 0;
    }
    pause(kPollMs);
  }
  return false;
}

::testing::AssertionResult GameTerminal::startInTheBackground() {
  if (running()) {
    return ::testing::AssertionFailure() << "the game is still running";
  }
  writeGameScript();
  tmux({"send-keys", "-t", kSession, "-l", "cd \"$WILDJOG_E2E_DIR\" && stty -g > stty.before"});
  tmux({"send-keys", "-t", kSession, "Enter"});
  tmux({"send-keys", "-t", kSession, "-l", "sh game.sh &"});
  tmux({"send-keys", "-t", kSession, "Enter"});
  const int timeout = 10000 * slowdown();
  if (!waitForPid(timeout)) {
    return ::testing::AssertionFailure()
           << "the game did not start within " << timeout << " ms; the pane shows:\n"
           << screen().picture();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameTerminal::start(int timeoutMs) {
  if (running()) {
    return ::testing::AssertionFailure() << "the game is still running";
  }
  writeGameScript();
  // What is typed is the same length whatever the paths, so the line wraps
  // (or not) in the same place on every machine.
  const std::string line =
      "cd \"$WILDJOG_E2E_DIR\" && stty -g > stty.before && sh game.sh; echo $? > rc.tmp; "
      "stty -g > stty.after; mv rc.tmp rc";
  tmux({"send-keys", "-t", kSession, "-l", line});
  tmux({"send-keys", "-t", kSession, "Enter"});

  const auto begin = Clock::now();
  const int timeout = timeoutMs * slowdown();
  if (!waitForPid(timeout)) {
    return ::testing::AssertionFailure()
           << "the game did not start within " << timeout << " ms; the pane shows:\n"
           << screen().picture();
  }
  while (elapsedMs(begin) < timeout) {
    // A terminal without an alternate screen is taken over by clearing it.
    if (alternateScreen() || !screen().contains("stty -g > stty.before")) {
      return ::testing::AssertionSuccess();
    }
    if (exited()) {
      return ::testing::AssertionFailure()
             << "the game exited at once, status " << exitStatus() << ", stderr:\n"
             << stderrText() << "\nthe pane shows:\n"
             << screen().picture();
    }
    pause(kPollMs);
  }
  return ::testing::AssertionFailure()
         << "the game did not take the terminal over within " << timeout << " ms; the pane shows:\n"
         << screen().picture();
}

void GameTerminal::addGameEnv(const std::string &name, const std::string &value) {
  launch_.environment.push_back({name, value});
}

void GameTerminal::press(std::initializer_list<std::string> keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSession};
  args.insert(args.end(), keys.begin(), keys.end());
  keysSent_ += static_cast<int>(keys.size());
  tmux(args);
}

void GameTerminal::type(const std::string &text) {
  keysSent_ += static_cast<int>(text.size());
  tmux({"send-keys", "-t", kSession, "-l", text});
}

void GameTerminal::sendBytes(const std::vector<unsigned char> &bytes) {
  ++keysSent_;
  std::vector<std::string> args = {"send-keys", "-t", kSession, "-H"};
  for (unsigned char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.push_back(hex);
  }
  tmux(args);
}

Screen GameTerminal::screen() { return Screen(tmux({"capture-pane", "-p", "-t", kSession})); }

std::vector<std::vector<Cell>> GameTerminal::cells() {
  return parseCells(tmux({"capture-pane", "-p", "-e", "-t", kSession}));
}

bool GameTerminal::alternateScreen() {
  return tmux({"display-message", "-p", "-t", kSession, "#{alternate_on}"}) == "1\n";
}

bool GameTerminal::cursorVisible() {
  return tmux({"display-message", "-p", "-t", kSession, "#{cursor_flag}"}) == "1\n";
}

int GameTerminal::pendingInput() {
  int count = 0;
  if (ttyFd_ < 0 || ::ioctl(ttyFd_, FIONREAD, &count) != 0) {
    return 0;
  }
  return count;
}

std::string GameTerminal::poll(const std::function<bool(const Screen &)> &predicate, int timeoutMs,
                               Screen *last) {
  const int timeout = timeoutMs * slowdown();
  const int stillLimit = 2000 * slowdown();
  const auto begin = Clock::now();
  *last = screen();
  auto lastChange = Clock::now();
  while (true) {
    if (predicate(*last)) {
      seen_ = *last;
      return "";
    }
    if (exited()) {
      return "the game exited (status " + std::to_string(exitStatus()) + ")";
    }
    if (elapsedMs(begin) >= timeout) {
      return "timed out after " + std::to_string(timeout) + " ms";
    }
    if (elapsedMs(lastChange) >= stillLimit && pendingInput() == 0) {
      return "the screen stood still for " + std::to_string(stillLimit) + " ms with every key read";
    }
    pause(kPollMs);
    Screen now = screen();
    if (now != *last) {
      lastChange = Clock::now();
      *last = now;
    }
  }
}

::testing::AssertionResult GameTerminal::waitFor(
    const std::function<bool(const Screen &)> &predicate, const std::string &what, int timeoutMs) {
  Screen last;
  const std::string why = poll(predicate, timeoutMs, &last);
  if (why.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "waiting for " << what << ": " << why << "\n"
                                       << "actual:\n"
                                       << last.picture();
}

::testing::AssertionResult GameTerminal::waitForScreen(const std::string &picture, int timeoutMs) {
  std::vector<std::string> expected = pictureRows(picture);
  if (expected.size() > kRows) {
    return ::testing::AssertionFailure() << "the picture does not fit the screen";
  }
  expected.resize(kRows);  // the rows not drawn are blank
  return waitForRows(0, expected, timeoutMs);
}

::testing::AssertionResult GameTerminal::waitForRows(int first, const std::string &picture,
                                                     int timeoutMs) {
  return waitForRows(first, pictureRows(picture), timeoutMs);
}

::testing::AssertionResult GameTerminal::waitForRows(int first,
                                                     const std::vector<std::string> &expected,
                                                     int timeoutMs) {
  if (first < 0 || first + static_cast<int>(expected.size()) > kRows) {
    return ::testing::AssertionFailure() << "the picture does not fit the screen";
  }
  auto matches = [&](const Screen &s) {
    for (size_t i = 0; i < expected.size(); ++i) {
      std::string have = s.row(first + static_cast<int>(i));
      have.erase(have.find_last_not_of(' ') + 1);
      if (have != expected[i]) {
        return false;
      }
    }
    return true;
  };
  Screen last;
  const std::string why = poll(matches, timeoutMs, &last);
  if (why.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "waiting for the picture: " << why << "\n"
                                       << comparison(expected, first, last);
}

Screen GameTerminal::settle(const Screen &before) {
  const auto begin = Clock::now();
  const int quiet = 120 * slowdown() * crowding();  // a few frames with nothing new
  const int limit = 5000 * slowdown();
  auto keysRead = Clock::now();
  bool allRead = false;
  while (elapsedMs(begin) < limit && !exited()) {
    Screen now = screen();
    if (now != before) {
      // A frame can be caught half written; two equal captures in a row are whole.
      pause(kPollMs);
      Screen again = screen();
      while (again != now && elapsedMs(begin) < limit) {
        now = again;
        pause(kPollMs);
        again = screen();
      }
      return again;
    }
    if (pendingInput() > 0) {
      allRead = false;
    } else if (!allRead) {
      allRead = true;
      keysRead = Clock::now();
    } else if (elapsedMs(keysRead) >= quiet) {
      return now;
    }
    pause(kPollMs / 2);
  }
  return screen();
}

Screen GameTerminal::step(const std::string &key) {
  Screen before = screen();
  if (key.size() == 1) {
    type(key);
  } else {
    press(key);
  }
  return settle(before);
}

bool GameTerminal::exited() const { return fileExists(dir_ + "/rc"); }

bool GameTerminal::running() {
  if (pid_ <= 0 || exited()) {
    return false;
  }
  return ::kill(pid_, 0) == 0;
}

::testing::AssertionResult GameTerminal::waitForExit(int timeoutMs) {
  const int timeout = timeoutMs * slowdown();
  const auto begin = Clock::now();
  while (elapsedMs(begin) < timeout) {
    if (exited()) {
      return ::testing::AssertionSuccess();
    }
    pause(kPollMs);
  }
  return ::testing::AssertionFailure()
         << "the game did not exit within " << timeout << " ms; the screen:\n"
         << screen().picture();
}

int GameTerminal::exitStatus() const {
  std::string text = readFile("rc");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string GameTerminal::sttyBefore() const { return readFile("stty.before"); }
std::string GameTerminal::sttyAfter() const { return readFile("stty.after"); }
std::string GameTerminal::stderrText() const { return withoutEmulatorLines(readFile("stderr")); }
std::string GameTerminal::log() const { return readFile("quillwork.log"); }

std::vector<std::string> GameTerminal::logLines() const {
  std::vector<std::string> lines;
  std::istringstream in(log());
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

::testing::AssertionResult GameTerminal::quitCleanly() {
  type("q");
  ::testing::AssertionResult gone = waitForExit();
  if (!gone) {
    return gone;
  }
  std::ostringstream problems;
  if (exitStatus() != 0) {
    problems << "exit status " << exitStatus() << "\n";
  }
  if (sttyAfter().empty() || sttyAfter() != sttyBefore()) {
    problems << "terminal settings before: " << sttyBefore() << "after: " << sttyAfter();
  }
  if (!stderrText().empty()) {
    problems << "stderr:\n" << stderrText() << "\n";
  }
  if (alternateScreen()) {
    problems << "the alternate screen is still in use\n";
  }
  if (!cursorVisible()) {
    problems << "the cursor is still hidden\n";
  }
  if (!problems.str().empty()) {
    return ::testing::AssertionFailure() << "after 'q':\n" << problems.str();
  }
  return ::testing::AssertionSuccess();
}

void GameTerminal::killGame() {
  if (pid_ > 0 && !exited() && ::kill(pid_, 0) == 0) {
    ::kill(pid_, SIGKILL);
    const auto begin = Clock::now();
    while (elapsedMs(begin) < 2000 && !exited()) {
      pause(kPollMs);
    }
  }
}

void GameTerminal::checkRunEnd() {
  if (pid_ <= 0) {
    return;
  }
  if (exited()) {
    EXPECT_EQ(exitStatus(), expectedStatus_) << "the game's exit status";
  } else {
    killGame();
  }
  EXPECT_EQ(stderrText(), "") << "the game wrote to stderr";
}

}  // namespace e2e

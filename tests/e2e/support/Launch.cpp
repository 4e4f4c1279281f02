#include "Launch.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace e2e {

namespace {

// The sanitizers report to stderr, which the tests read back; an error, or a
// leak found as the game ends, aborts it so that its exit status shows it too.
const std::pair<std::string, std::string> kSanitizers[] = {
    {"ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1"},
    {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"},
};

std::string nameOf(const char *assignment) {
  const char *equals = std::strchr(assignment, '=');
  return equals == nullptr ? assignment : std::string(assignment, equals);
}

// The game's whole environment, as NAME=value: the caller's less what is kept
// from it, the harness's settings, the test's, then the test's removals.
std::vector<std::string> environmentOf(const GameLaunch &launch) {
  std::vector<std::pair<std::string, std::string>> settings = {{"TERM", launch.term}};
  settings.insert(settings.end(), std::begin(kSanitizers), std::end(kSanitizers));
  settings.insert(settings.end(), launch.environment.begin(), launch.environment.end());
  std::vector<std::string> names;
  std::vector<std::string> values;
  for (char **e = environ; *e != nullptr; ++e) {
    if (!keptFromTheGame(nameOf(*e))) {
      names.push_back(nameOf(*e));
      values.push_back(*e);
    }
  }
  auto set = [&](const std::string &name, const std::string *value) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        names.erase(names.begin() + static_cast<long>(i));
        values.erase(values.begin() + static_cast<long>(i));
        break;
      }
    }
    if (value != nullptr) {
      names.push_back(name);
      values.push_back(name + "=" + *value);
    }
  };
  for (const auto &setting : settings) {
    set(setting.first, &setting.second);
  }
  for (const std::string &name : launch.unset) {
    set(name, nullptr);
  }
  return values;
}

}  // namespace

// A size (curses takes it over the terminal's), the settings of curses and
// of the game that a developer's shell may hold, and a tmux of the user's
// around the tests.
bool keptFromTheGame(const std::string &name) {
  for (const char *kept :
       {"LINES", "COLUMNS", "NO_COLOR", "ESCDELAY", "TABSIZE", "TMUX", "TMUX_PANE"}) {
    if (name == kept) {
      return true;
    }
  }
  return name.rfind("NCURSES_", 0) == 0;
}

const std::string &gameBinary() {
  static const std::string binary = WILDJOG_E2E_BINARY;
  return binary;
}

std::string shellWord(const std::string &word) {
  std::string out = "'";
  for (const char c : word) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// `env -i` with the whole environment written out: the same one exec() gives,
// whatever the calling shell holds.
std::string GameLaunch::commandLine() const {
  std::string line = "env -i";
  for (const std::string &assignment : environmentOf(*this)) {
    line += " " + shellWord(assignment);
  }
  if (!wrapper.empty()) {
    line += " " + wrapper;
  }
  line += " " + shellWord(gameBinary());
  if (!arguments.empty()) {
    line += " " + arguments;
  }
  return line;
}

void GameLaunch::exec() const {
  std::vector<std::string> assignments = environmentOf(*this);
  std::vector<char *> envp;
  for (std::string &assignment : assignments) {
    envp.push_back(&assignment[0]);
  }
  envp.push_back(nullptr);
  if (wrapper.empty() && arguments.empty()) {
    std::string binary = gameBinary();
    char *const argv[] = {&binary[0], nullptr};
    ::execve(binary.c_str(), argv, envp.data());
  } else {
    std::string command = "exec " + wrapper + " " + shellWord(gameBinary()) + " " + arguments;
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    char *const argv[] = {&shell[0], &dashC[0], &command[0], nullptr};
    ::execve(shell.c_str(), argv, envp.data());
  }
  ::_exit(127);
}

}  // namespace e2e

#ifndef RELIABILITY_H
#define RELIABILITY_H

// What the reliability tests need beyond the harness: the pane's own tmux
// server driven directly (resizing, closing the terminal), the way to each
// scene, and the game's log checked line by line.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameTerminal.h"
#include "Play.h"
#include "Scenes.h"

namespace e2e {
namespace reliability {

using Clock = std::chrono::steady_clock;

inline long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

inline void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How often a bounded wait looks again at the state it waits for.
constexpr int kPollMs = 10;
// The same, for a wait that times what it sees to the millisecond.
constexpr int kFinePollMs = 1;

constexpr int kFrameMs = 33;  // the game runs a frame each 33 ms

// For a game sent a crash signal: the sanitizers' own fault handlers would
// report it and abort, where the game's death of the signal itself is what
// the tests look at.
constexpr const char *kPlainCrashes =
    "abort_on_error=1:detect_leaks=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
    "handle_sigill=0:handle_abort=0";

// Gives something that must not happen ms milliseconds to show; the caller
// then checks that it did not.
inline void watchForNothing(int ms) { pauseMs(ms); }

// The frames the game takes to see a resize and repaint for it. Until then
// tmux's own cut of the old picture can look whole, so a wait for the picture
// alone could end before the game has drawn anything.
inline void letTheResizeRepaint() { pauseMs(5 * kFrameMs * slowdown()); }

inline std::string quoted(const std::string &word) { return shellWord(word); }

inline bool exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The names in a folder, "." and ".." left out; none where it cannot be read.
inline std::set<std::string> namesIn(const std::string &folder) {
  std::set<std::string> names;
  if (DIR *listing = ::opendir(folder.c_str())) {
    while (const dirent *entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.insert(name);
      }
    }
    ::closedir(listing);
  }
  return names;
}

inline std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a command through the shell and returns its standard output.
inline std::string shellOutput(const std::string &command, int *status = nullptr) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) {
      *status = -1;
    }
    return out;
  }
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
    out.append(chunk, n);
  }
  const int rc = ::pclose(pipe);
  if (status != nullptr) {
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  return out;
}

// A command to the test's own tmux server, the one the harness made (its
// socket lives in the test's directory, named from there: a socket's whole
// path would not fit a long $TMPDIR). The server has one session, so
// commands need no target.
inline std::string paneTmux(const GameTerminal &game, const std::string &args,
                            int *status = nullptr) {
  return shellOutput("cd " + quoted(game.dir()) + " && env -u TMUX -u TMUX_PANE " +
                         quoted(WILDJOG_E2E_TMUX) + " -S tmux.sock -f /dev/null " + args +
                         " 2>/dev/null",
                     status);
}

inline bool resizeTerminal(const GameTerminal &game, int columns, int rows) {
  int status = -1;
  paneTmux(game, "resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows),
           &status);
  return status == 0;
}

inline std::string paneSize(const GameTerminal &game) {
  std::string size = paneTmux(game, "display-message -p '#{pane_width}x#{pane_height}'");
  size.erase(size.find_last_not_of('\n') + 1);
  return size;
}

// Typed at the pane's shell before the game starts. A trap on SIGINT keeps an
// interactive bash going through the rest of the command line when the game
// dies of Ctrl-C (without it, bash drops the "echo $? > rc" that records the
// status); a trapped signal is back at its default in the game itself. No
// core files from the deaths by SIGQUIT.
inline void prepareShell(GameTerminal &game) {
  game.type("trap : INT; ulimit -c 0");
  game.press("Enter");
}

// The game is gone: no such process, or one that has died and waits to be
// reaped by whoever inherited it.
inline bool processGone(int pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) {
    return true;
  }
  if (!kOnLinux) {
    // No /proc to read: ps says the state.
    const std::string state = shellOutput("ps -o stat= -p " + std::to_string(pid));
    return state.empty() || state.find('Z') != std::string::npos;
  }
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() &&
         (stat[paren + 2] == 'Z' || stat[paren + 2] == 'X');
}

// The process is stopped (a job the shell shows as "Stopped").
inline bool processStopped(int pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) {
    return false;
  }
  if (!kOnLinux) {
    return shellOutput("ps -o stat= -p " + std::to_string(pid)).find('T') != std::string::npos;
  }
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'T';
}

// The process's processor time so far, in seconds; -1 where /proc is not.
inline double cpuSeconds(pid_t pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (!kOnLinux || paren == std::string::npos) {
    return -1;
  }
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  long ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i) {
    if (i >= 11) {  // utime, stime
      ticks += std::atol(field.c_str());
    }
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The log, line by line: every line in the engine's format, the first the log
// manager's, the last two the end of the loop and of the game.
inline ::testing::AssertionResult wellFormedLog(const std::string &log) {
  static const std::regex format(R"(^\|Time:  \d\d : \d\d : \d\d\|  Message:  (.*)$)");
  std::istringstream in(log);
  std::string line;
  std::vector<std::string> messages;
  while (std::getline(in, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, format)) {
      return ::testing::AssertionFailure() << "a log line out of format: " << line;
    }
    messages.push_back(match[1]);
  }
  if (log.empty() || log.back() != '\n') {
    return ::testing::AssertionFailure() << "the log is empty or ends in a broken line:\n" << log;
  }
  if (messages.size() < 5 || messages.front() != "log manager has started!" ||
      messages[messages.size() - 2] != "end of gameloop" || messages.back() != "the game is over") {
    return ::testing::AssertionFailure() << "the log does not begin and end as it should:\n" << log;
  }
  return ::testing::AssertionSuccess();
}

inline bool isScene(const Screen &s, Scene scene) { return sceneOf(s) == scene; }

// From the field to the boss battle: up to the goal's row, then right onto
// the goal, running from every encounter on the way.
inline ::testing::AssertionResult walkToTheBoss(GameTerminal &game) {
  constexpr int kGoalX = 74;
  constexpr int kGoalY = 14;
  Screen s = game.screen();
  for (int i = 0; i < 800; ++i) {
    switch (sceneOf(s)) {
      case Scene::BossBattle:
        return ::testing::AssertionSuccess();
      case Scene::Dialogue: {
        ::testing::AssertionResult talked = finishConversation(game);
        if (!talked) {
          return talked;
        }
        s = game.settle(game.screen());
        break;
      }
      case Scene::Battle: {
        const BattleView view = readBattle(s);
        if (!view.valid) {
          s = game.settle(s);
          break;
        }
        Choice run;
        run.command = kRun;
        s = choose(game, view, run);
        break;
      }
      case Scene::Field: {
        const FieldView field = readField(s);
        if (!field.valid || field.x < 0) {
          s = game.settle(s);
          break;
        }
        const char *key = field.y > kGoalY   ? "Up"
                          : field.y < kGoalY ? "Down"
                          : field.x < kGoalX ? "Right"
                                             : "Left";
        s = game.step(key);
        break;
      }
      default:
        s = game.settle(s);
        break;
    }
  }
  return ::testing::AssertionFailure() << "the boss battle never came\n" << s.picture();
}

// From a freshly started game on its title page, the way to each scene. A
// battle is reached by walking into the first encounter and reading its
// conversation; the game-over screen by losing that battle on purpose.
inline ::testing::AssertionResult reach(GameTerminal &game, Scene scene) {
  auto on = [&](Scene wanted) {
    return game.waitFor([wanted](const Screen &s) { return isScene(s, wanted); },
                        sceneName(wanted));
  };
  ::testing::AssertionResult title = on(Scene::TitlePage);
  if (!title || scene == Scene::TitlePage) {
    return title;
  }
  if (scene == Scene::Instructions) {
    game.type("x");
    return on(Scene::Instructions);
  }
  if (scene == Scene::Dialogue) {
    game.type("z");
    return on(Scene::Dialogue);
  }
  ::testing::AssertionResult field = startNewGame(game);
  if (!field || scene == Scene::Field) {
    return field;
  }
  ::testing::AssertionResult met = walkUntilEncounter(game);
  if (!met) {
    return met;
  }
  if (isScene(game.screen(), Scene::Dialogue)) {
    ::testing::AssertionResult talked = finishConversation(game);
    if (!talked) {
      return talked;
    }
  }
  if (scene == Scene::BossBattle) {
    ::testing::AssertionResult boss = walkToTheBoss(game);
    return boss ? on(Scene::BossBattle) : boss;
  }
  ::testing::AssertionResult battle = on(Scene::Battle);
  if (!battle || scene == Scene::Battle) {
    return battle;
  }
  Scene after = Scene::Unknown;
  ::testing::AssertionResult fought = fight(game, losingMove, &after);
  if (!fought) {
    return fought;
  }
  if (scene != Scene::GameOver) {
    return ::testing::AssertionFailure() << "no way to " << sceneName(scene);
  }
  return on(Scene::GameOver);
}

}  // namespace reliability
}  // namespace e2e

#endif

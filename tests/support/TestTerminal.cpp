#include "TestTerminal.h"

#include <fcntl.h>
#include <ncurses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "GraphicsManager.h"
#include "LogManager.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "WorldManager.h"

namespace testterm {
namespace {

struct Terminal {
  int master = -1;
  int slave = -1;  // curses' side, where typed bytes wait to be read
  std::string dir;
};

// How long type() waits at most for its bytes to reach curses' side: far
// beyond what a loaded machine takes, and only ever spent if they never come.
constexpr auto kBytesArriveWithin = std::chrono::seconds(5);
constexpr useconds_t kPollUs = 200;  // between two looks

Terminal &terminal() {
  static Terminal t;
  return t;
}

// Bytes waiting on curses' side, unread.
int waitingBytes() {
  int count = 0;
  if (ioctl(terminal().slave, FIONREAD, &count) != 0) {
    return -1;
  }
  return count;
}

void drainForever(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

WINDOW *window() { return GraphicsManager::getInstance()->getCurrentBuffer(); }

}  // namespace

void start(const std::string &purpose) {
  Terminal &t = terminal();
  const std::string dir = tempdir::make(purpose);
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    std::perror(("test working directory under " + tempdir::base()).c_str());
    std::exit(2);
  }
  t.dir = dir + "/";

  struct winsize size = {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&t.master, &t.slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("NO_COLOR");  // the tests of colour pairs want them defined
  // curses asks the environment before the terminal; keep both at 80x24.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  FILE *out = fdopen(t.slave, "w");
  FILE *in = fdopen(dup(t.slave), "r");
  GraphicsManager::setTerminal(out, in);
  std::thread(drainForever, t.master).detach();
}

std::string workDir() { return terminal().dir; }

void send(const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(terminal().master, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

void type(const std::string &bytes) {
  const int before = waitingBytes();
  send(bytes);
  // The line discipline passes them on in its own time: wait until they are
  // all on curses' side.
  const int wanted = before + static_cast<int>(bytes.size());
  const auto giveUp = std::chrono::steady_clock::now() + kBytesArriveWithin;
  while (before >= 0 && waitingBytes() < wanted && std::chrono::steady_clock::now() < giveUp) {
    usleep(kPollUs);
  }
}

void pushKey(int key) { ungetch(key); }

void pushClick(int x, int y) {
  MEVENT click = {};
  click.x = x;
  click.y = y;
  click.bstate = BUTTON1_RELEASED;
  ungetmouse(&click);
}

void resize(int columns, int rows) {
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(terminal().master, TIOCSWINSZ, &size);
  resizeterm(rows, columns);
}

std::string row(int y) { return row(y, kColumns); }

std::string row(int y, int columns) {
  std::string text;
  for (int x = 0; x < columns; ++x) {
    text += charAt(x, y);
  }
  return text;
}

char charAt(int x, int y) {
  const chtype cell = mvwinch(window(), y, x);
  return cell == static_cast<chtype>(ERR) ? '\0' : static_cast<char>(cell & A_CHARTEXT);
}

int colourAt(int x, int y) { return PAIR_NUMBER(mvwinch(window(), y, x)); }

bool boldAt(int x, int y) { return (mvwinch(window(), y, x) & A_BOLD) != 0; }

void drawWorld() {
  werase(window());
  WorldManager::getInstance()->draw();
}

void clearWorld() {
  WorldManager *world = WorldManager::getInstance();
  const ObjectList all = world->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    world->mark_for_delete(it.currentObject());
  }
  world->update();
}

std::string logText() {
  std::fflush(nullptr);  // the log's stream too
  std::ifstream file(terminal().dir + "quillwork.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace testterm

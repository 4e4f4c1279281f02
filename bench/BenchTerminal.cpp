#include "BenchTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "GraphicsManager.h"
#include "PseudoTerminal.h"
#include "TempDir.h"

namespace benchterm {
namespace {
void drainForever(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}
}  // namespace

void start() {
  // Under $TMPDIR, and removed at the end (TempDir.h).
  const std::string dir = tempdir::make("");
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    std::perror(("benchmark working directory under " + tempdir::base()).c_str());
    std::exit(2);
  }

  int master = -1;
  int slave = -1;
  struct winsize size = {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  // curses asks the environment before the terminal; keep both at 80x24.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  GraphicsManager::setTerminal(fdopen(slave, "w"), fdopen(dup(slave), "r"));
  std::thread(drainForever, master).detach();
}

}  // namespace benchterm

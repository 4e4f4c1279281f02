// The floor: the least a curses frame loop of our shape can cost. Two
// full-screen windows, each frame erased and redrawn with the same picture,
// one key read without waiting, the rest of the 33 ms frame slept. It has
// none of the engine (no managers, no world, no events, no log), so what the
// game costs above it is what the engine and the scenes add.
//
//   wildjog_floor [PICTURE]
//
// PICTURE is a text file of up to 24 rows, drawn row by row in bold white
// each frame (pictures/ holds the game's own screens, so the floor draws just
// what the game draws); without it, a few lines of its own.
//
// Any key but q flips a mark on the screen, so the measuring script can time
// key-to-screen latency; q quits.
#include <ncurses.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
constexpr long kFrameNs = 33L * 1000L * 1000L;  // 33 ms: about 30 frames a second
constexpr int kWhite = 7;                       // colour pair 7: white on black

constexpr int kMaxRows = 24;
constexpr int kMaxColumns = 200;

// The picture: rows of text, drawn from the top left corner.
char picture[kMaxRows][kMaxColumns + 1] = {
    "",
    "",
    "   The floor: two windows, one key a frame, the rest of 33 ms asleep.",
    "",
    "   Every frame is erased and drawn again with the same picture.",
    "",
    "   Press any key to flip the mark below, q to quit.",
    "",
    "   [ tick ]",
};
int pictureRows = 9;

bool loadPicture(const char *path) {
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    return false;
  }
  pictureRows = 0;
  while (pictureRows < kMaxRows && std::fgets(picture[pictureRows], kMaxColumns + 1, file)) {
    picture[pictureRows][std::strcspn(picture[pictureRows], "\n")] = '\0';
    ++pictureRows;
  }
  std::fclose(file);
  return true;
}

long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000000000L + t.tv_nsec;
}

void drawFrame(WINDOW *w, bool flipped) {
  wattr_on(w, COLOR_PAIR(kWhite), nullptr);
  for (int row = 0; row < pictureRows; ++row) {
    if (picture[row][0] != '\0') {
      mvwaddstr(w, row, 0, picture[row]);
    }
  }
  if (flipped) {
    mvwaddch(w, getmaxy(w) - 1, getmaxx(w) - 2, '*');
  }
  wattr_off(w, COLOR_PAIR(kWhite), nullptr);
}
}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && !loadPicture(argv[1])) {
    std::perror(argv[1]);
    return 2;
  }
  initscr();
  WINDOW *buffers[2] = {newwin(0, 0, 0, 0), newwin(0, 0, 0, 0)};
  curs_set(0);
  for (WINDOW *w : buffers) {
    wattr_on(w, A_BOLD, nullptr);
    clearok(w, TRUE);
    leaveok(w, TRUE);
  }
  if (has_colors()) {
    start_color();
    for (short pair = 1; pair <= 7; ++pair) {
      init_pair(pair, pair, COLOR_BLACK);
    }
  }
  cbreak();
  nodelay(stdscr, TRUE);
  nonl();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);

  bool flipped = false;
  int current = 0;
  for (;;) {
    const long start = nowNs();
    const int key = wgetch(stdscr);
    if (key == 'q') {
      break;
    }
    if (key != ERR && key != 0) {
      flipped = !flipped;
    }
    drawFrame(buffers[current], flipped);
    wrefresh(buffers[current]);
    current = 1 - current;
    werase(buffers[current]);
    const long rest = kFrameNs - (nowNs() - start);
    if (rest > 0) {
      const timespec pause = {0, rest};
      nanosleep(&pause, nullptr);
    }
  }
  endwin();
  return 0;
}

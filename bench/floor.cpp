// The floor: the least a curses frame loop of our shape can cost. Two
// full-screen windows, each frame erased and redrawn with the same picture,
// one key read without waiting, the rest of the 33 ms frame slept. It has
// none of the engine (no managers, no world, no events, no log), so what the
// game costs above it is what the engine and the scenes add.
//
// Any key but q flips one word on the screen, so the measuring script can
// time key-to-screen latency; q quits.
#include <ncurses.h>

#include <ctime>

namespace {
constexpr long kFrameNs = 33L * 1000L * 1000L;  // 33 ms: about 30 frames a second
constexpr int kWhite = 7;                        // colour pair 7: white on black

const char *const kLines[] = {
    "The floor: two windows, one key a frame, the rest of 33 ms asleep.",
    "",
    "Every frame is erased and drawn again with the same picture.",
    "",
    "Press any key to flip the word below, q to quit.",
};

long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000000000L + t.tv_nsec;
}

void drawFrame(WINDOW *w, bool flipped) {
  int row = 2;
  for (const char *line : kLines) {
    wattr_on(w, COLOR_PAIR(kWhite), nullptr);
    mvwaddstr(w, row++, 3, line);
    wattr_off(w, COLOR_PAIR(kWhite), nullptr);
  }
  wattr_on(w, COLOR_PAIR(kWhite), nullptr);
  mvwaddstr(w, row + 1, 3, flipped ? "[ tock ]" : "[ tick ]");
  wattr_off(w, COLOR_PAIR(kWhite), nullptr);
}
}  // namespace

int main() {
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

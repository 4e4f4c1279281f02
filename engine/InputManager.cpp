#include "InputManager.h"

#include <ncurses.h>

#include <ctime>

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"

// The engine's key codes stand in for curses' own, so that nothing above the
// engine includes curses; a curses with other numbers fails here, not in play.
static_assert(KEYCODE_DOWN == KEY_DOWN && KEYCODE_UP == KEY_UP && KEYCODE_LEFT == KEY_LEFT &&
                  KEYCODE_RIGHT == KEY_RIGHT,
              "KEYCODE_* must equal curses' KEY_*");

namespace {
// After a lone Escape, curses waits this long for the rest of an escape
// sequence, even in no-delay mode; its default of a second would freeze the
// frame loop. Arrow keys arrive well within it.
constexpr int kEscapeDelayMs = 25;

// Curses would assemble clicks itself, but it does so by waiting inside the
// read for the button's release (and a possible second click), which holds the
// frame loop up for as long as the button is down. So it reports presses and
// releases as they come, and a release counts as the click.
constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED;

// Reads of the terminal a frame at most. Every key is at least one byte, so
// this many empty the terminal's input buffer (4 KB) each frame even when a
// flood keeps it full.
constexpr int kMostReadsPerFrame = 4096;
// And time spent reading a frame at most, checked before each read: a flood
// that curses reads slowly, or a held Escape (each one waits kEscapeDelayMs
// for the rest of a sequence), still lets the frame go on within its 33 ms.
constexpr long kMostReadingNs = 4 * 1000000L;

long nowNs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000L + now.tv_nsec;
}
}  // namespace

InputManager::InputManager() : queue(), first(0), waiting(0), quitRead(false), terminalGone(false) {
  InputManager::startUp();
}

InputManager *InputManager::getInstance() {
  static InputManager inputMan;
  return &inputMan;
}

int InputManager::startUp() {
  if (!GraphicsManager::getInstance()->isStarted()) {
    return -1;
  }
  cbreak();                          // keys arrive as typed, not by the line
  nodelay(stdscr, TRUE);             // reads never wait
  nonl();                            // Enter is not turned into a newline
  noecho();                          // typed keys are not echoed
  mousemask(kMouseEvents, nullptr);  // the first button's clicks
  mouseinterval(0);                  // no waiting to assemble clicks
  keypad(stdscr, TRUE);              // arrow keys as single keypad codes
  // Ctrl-C and Ctrl-\ leave the keys typed before them waiting, to be
  // discarded when the game ends: emptied by the terminal just as curses
  // goes to read a key it has seen waiting, they would leave that read
  // waiting for another key, which never comes.
  intrflush(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  // Last, over the modes above: Ctrl-S and Ctrl-Q become keys like any other
  // instead of stopping the game's output.
  GraphicsManager::getInstance()->turnOffFlowControl();
  return Manager::startUp();
}

void InputManager::shutDown() {
  discardInput();
  Manager::shutDown();
}

void InputManager::discardInput() {
  first = 0;
  waiting = 0;
  quitRead = false;
  flushinp();  // curses' own buffer, and the terminal's
}

void InputManager::getInput() {
  readTerminal();
  if (waiting == 0) {
    return;
  }
  const Pending next = queue[first];
  first = (first + 1) % TYPE_AHEAD;
  --waiting;
  quitRead = false;
  if (next.click) {
    EventMouse click;
    click.setMouseAction(CLICKED);
    click.setMouseX(next.x);
    click.setMouseY(next.y);
    onEvent(&click);
    return;
  }
  EventKeyboard keyboard;
  keyboard.setKey(next.key);
  onEvent(&keyboard);
}

bool InputManager::getTerminalGone() const { return terminalGone; }

void InputManager::readTerminal() {
  const long begin = nowNs();
  for (int reads = 0; reads < kMostReadsPerFrame && !quitRead; ++reads) {
    if (reads > 0 && nowNs() - begin > kMostReadingNs) {
      return;  // the rest waits for the next frame
    }
    const int key = wgetch(stdscr);
    if (key == ERR) {
      // No key, or a terminal that is gone: curses says the same of both.
      terminalGone = terminalGone || GraphicsManager::getInstance()->inputHungUp();
      return;
    }
    if (key == 0) {
      continue;
    }
    if (key == KEY_MOUSE) {
      MEVENT mouse;
      if (getmouse(&mouse) == OK) {
        if ((mouse.bstate & BUTTON1_RELEASED) != 0) {
          enqueue(Pending{true, key, mouse.x, mouse.y});
        }
        continue;
      }
    }
    enqueue(Pending{false, key, 0, 0});
  }
}

void InputManager::enqueue(const Pending &input) {
  if (!input.click && input.key == QUIT_KEY) {
    // The game ends on it: nothing before it or after it matters.
    first = 0;
    queue[0] = input;
    waiting = 1;
    quitRead = true;
    flushinp();
    return;
  }
  if (waiting == TYPE_AHEAD) {
    first = (first + 1) % TYPE_AHEAD;  // the oldest makes room
    --waiting;
  }
  queue[(first + waiting) % TYPE_AHEAD] = input;
  ++waiting;
}

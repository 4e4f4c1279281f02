#include "InputManager.h"

#include <ncurses.h>

#include <cstdint>

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"
#include "Terminal.h"
#include "TimeSource.h"

// The engine's key codes stand in for curses' own, so that nothing above the
// engine includes curses; a curses with other numbers fails here, not in play.
static_assert(KEYCODE_DOWN == KEY_DOWN && KEYCODE_UP == KEY_UP && KEYCODE_LEFT == KEY_LEFT &&
                  KEYCODE_RIGHT == KEY_RIGHT,
              "KEYCODE_* must equal curses' KEY_*");

namespace {
// Reads of the terminal a frame at most. Every key is at least one byte, so
// this many empty the terminal's input buffer (4 KB) each frame even when a
// flood keeps it full.
constexpr int kMostReadsPerFrame = 4096;
// And time spent reading a frame at most, checked before each read: a flood
// that curses reads slowly, or a held Escape (each one waits the escape delay
// for the rest of a sequence), still lets the frame go on within its 33 ms.
constexpr std::int64_t kMostReadingNs = std::int64_t{4} * 1000000;
}  // namespace

InputManager::InputManager()
    : queue(),
      first(0),
      waiting(0),
      quitKey(-1),
      quitRead(false),
      terminalGone(false),
      timeSource(&TimeSource::system()) {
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
  // How curses reads (never waiting, keypad codes, the mouse) is one of the
  // terminal's modes, made by its owner.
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
  Terminal::getInstance()->dropInput();
}

void InputManager::setQuitKey(int key) { quitKey = key; }

int InputManager::getQuitKey() const { return quitKey; }

void InputManager::setTimeSource(TimeSource *source) {
  timeSource = source != nullptr ? source : &TimeSource::system();
}

void InputManager::readPending() { readTerminal(); }

bool InputManager::getQuitWaiting() const { return quitRead; }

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
  Terminal *terminal = Terminal::getInstance();
  const std::int64_t begin = timeSource->monotonicNs();
  for (int reads = 0; reads < kMostReadsPerFrame && !quitRead; ++reads) {
    if (reads > 0 && timeSource->monotonicNs() - begin > kMostReadingNs) {
      return;  // the rest waits for the next frame
    }
    const int key = terminal->readKey();
    if (key == ERR) {
      // No key, or a terminal that is gone: curses says the same of both.
      terminalGone = terminalGone || terminal->hungUp();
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
  if (!input.click && input.key == quitKey) {
    // The game ends on it: nothing before it or after it matters.
    first = 0;
    queue[0] = input;
    waiting = 1;
    quitRead = true;
    Terminal::getInstance()->dropInput();
    return;
  }
  if (waiting == TYPE_AHEAD) {
    first = (first + 1) % TYPE_AHEAD;  // the oldest makes room
    --waiting;
  }
  queue[(first + waiting) % TYPE_AHEAD] = input;
  ++waiting;
}

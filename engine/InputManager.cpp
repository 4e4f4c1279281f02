#include "InputManager.h"

#include <ncurses.h>

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "GraphicsManager.h"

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
}  // namespace

InputManager::InputManager() { InputManager::startUp(); }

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
  set_escdelay(kEscapeDelayMs);
  return Manager::startUp();
}

void InputManager::shutDown() { Manager::shutDown(); }

void InputManager::getInput() {
  const int key = wgetch(stdscr);
  if (key == 0 || key == ERR) {
    return;
  }
  if (key == KEY_MOUSE) {
    MEVENT mouse;
    if (getmouse(&mouse) == OK) {
      if ((mouse.bstate & BUTTON1_RELEASED) != 0) {
        EventMouse click;
        click.setMouseAction(CLICKED);
        click.setMouseX(mouse.x);
        click.setMouseY(mouse.y);
        onEvent(&click);
      }
      return;
    }
  }
  EventKeyboard keyboard;
  keyboard.setKey(key);
  onEvent(&keyboard);
}

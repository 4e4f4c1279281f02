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
  cbreak();                             // keys arrive as typed, not by the line
  nodelay(stdscr, TRUE);                // reads never wait
  nonl();                               // Enter is not turned into a newline
  noecho();                             // typed keys are not echoed
  mousemask(BUTTON1_CLICKED, nullptr);  // clicks of the first button
  keypad(stdscr, TRUE);                 // arrow keys as single keypad codes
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
      if (mouse.bstate != 0) {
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

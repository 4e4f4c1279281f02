#ifndef EVENTKEYBOARD_H
#define EVENTKEYBOARD_H

#include "Event.h"

// Key codes as curses reports them, named so that game code needs no curses header.
constexpr int KEYCODE_DOWN = 258;
constexpr int KEYCODE_UP = 259;
constexpr int KEYCODE_LEFT = 260;
constexpr int KEYCODE_RIGHT = 261;

constexpr const char *KEYBOARD_EVENT = "__keyboard__";

// KEYBOARD_EVENT: one key press, broadcast by the input manager.
class EventKeyboard : public Event {
 public:
  EventKeyboard();

  void setKey(int newKey);
  int getKey() const;

 private:
  int key;  // the key code as curses reports it
};

#endif

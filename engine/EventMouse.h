#ifndef EVENTMOUSE_H
#define EVENTMOUSE_H

#include "Event.h"

enum MouseActionList {
  CLICKED = 0,
};

constexpr const char *MOUSE_EVENT = "__mouse__";

// MOUSE_EVENT: one click of the first button, broadcast by the input manager.
class EventMouse : public Event {
 public:
  EventMouse();

  void setMouseAction(MouseActionList action);
  MouseActionList getMouseAction() const;
  void setMouseX(int x);
  int getMouseX() const;
  void setMouseY(int y);
  int getMouseY() const;

 private:
  MouseActionList mouseAction;  // what the mouse did
  int mouseX;                   // column of the click
  int mouseY;                   // row of the click
};

#endif

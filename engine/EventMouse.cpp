#include "EventMouse.h"

EventMouse::EventMouse() : mouseAction(CLICKED), mouseX(0), mouseY(0) { setType(MOUSE_EVENT); }

void EventMouse::setMouseAction(MouseActionList action) { mouseAction = action; }

MouseActionList EventMouse::getMouseAction() const { return mouseAction; }

void EventMouse::setMouseX(int x) { mouseX = x; }

int EventMouse::getMouseX() const { return mouseX; }

void EventMouse::setMouseY(int y) { mouseY = y; }

int EventMouse::getMouseY() const { return mouseY; }

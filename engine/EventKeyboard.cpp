#include "EventKeyboard.h"

EventKeyboard::EventKeyboard() : key(0) { setType(KEYBOARD_EVENT); }

void EventKeyboard::setKey(int newKey) { key = newKey; }

int EventKeyboard::getKey() const { return key; }

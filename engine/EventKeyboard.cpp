#include "EventKeyboard.h"

EventKeyboard::EventKeyboard() : key(0) { setType("__keyboard__"); }

void EventKeyboard::setKey(int newKey) { key = newKey; }

int EventKeyboard::getKey() const { return key; }

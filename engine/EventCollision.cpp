#include "EventCollision.h"

EventCollision::EventCollision() : position(), object1(nullptr), object2(nullptr) {
  setType(COLLISION_EVENT);
}

EventCollision::EventCollision(Object *o1, Object *o2, Position p)
    : position(p), object1(o1), object2(o2) {
  setType(COLLISION_EVENT);
}

void EventCollision::setObject1(Object *object) { object1 = object; }

Object *EventCollision::getObject1() const { return object1; }

void EventCollision::setObject2(Object *object) { object2 = object; }

Object *EventCollision::getObject2() const { return object2; }

void EventCollision::setPosition(Position p) { position = p; }

Position EventCollision::getPosition() const { return position; }

#ifndef EVENTCOLLISION_H
#define EVENTCOLLISION_H

#include "Event.h"
#include "Position.h"

class Object;

constexpr const char *COLLISION_EVENT = "__collision__";

// COLLISION_EVENT: sent by WorldManager::moveObject to the mover and to the
// object already at the target cell. Holds pointers only.
class EventCollision : public Event {
 public:
  EventCollision();
  EventCollision(Object *o1, Object *o2, Position p);

  void setObject1(Object *object);
  Object *getObject1() const;
  void setObject2(Object *object);
  Object *getObject2() const;
  void setPosition(Position p);
  Position getPosition() const;

 private:
  Position position;  // the cell object1 was moving to
  Object *object1;    // the mover
  Object *object2;    // the object already there
};

#endif

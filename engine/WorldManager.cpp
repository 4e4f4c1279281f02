/*
 * Keeps the game's objects in one list and advances them a frame at a time. The update moves each
 * object by its velocity step through moveObject, then deletes what mark_for_delete has gathered.
 * A solid object's move looks up the solid objects at the destination and sends both sides of each
 * collision an event before the position may change. Since deletion waits for the second pass, a
 * handler can mark an object that the movement walk is still using.
 */
#include "WorldManager.h"

#include "EventCollision.h"
#include "LogManager.h"
#include "Object.h"
#include "ObjectListIterator.h"

WorldManager::WorldManager() {
  setType("WorldManager");
  WorldManager::startUp();
}

WorldManager *WorldManager::getInstance() {
  static WorldManager WorldMan;
  return &WorldMan;
}

int WorldManager::startUp() { return Manager::startUp(); }

void WorldManager::shutDown() { Manager::shutDown(); }

int WorldManager::insertObject(Object *object) { return objectList.insert(object); }

int WorldManager::removeObject(Object *object) { return objectList.remove(object); }

ObjectList WorldManager::getAllObjects() const { return objectList; }

// A repeated mark returns 0 without a second entry, because update deletes each entry and a
// duplicate would be deleted twice.
int WorldManager::mark_for_delete(Object *object) {
  ObjectListIterator it(&markedList);
  for (it.first(); !it.isDone(); it.next()) {
    if (it.currentObject() == object) {
      return 0;
    }
  }
  LogManager::getInstance()->writeLog("marking for deletion");
  return markedList.insert(object);
}

void WorldManager::update() {
  ObjectListIterator moving(&objectList);
  for (moving.first(); !moving.isDone(); moving.next()) {
    Object *object = moving.currentObject();
    const int dx = object->getXVelocityStep();
    const int dy = object->getYVelocityStep();
    // An object at rest starts no collision, though others can still run into it.
    if (dx != 0 || dy != 0) {
      const Position from = object->getPosition();
      moveObject(object, Position(from.getX() + dx, from.getY() + dy));
    }
  }

  // The walk reads the live count, so an object marked by a destructor
  // during this pass is deleted in it too.
  ObjectListIterator marked(&markedList);
  for (marked.first(); !marked.isDone(); marked.next()) {
    Object *object = marked.currentObject();
    if (object != nullptr) {
      // Unlisted before it is freed, so that draw and the next movement pass meet no dangling
      // pointer.
      objectList.remove(object);
      delete object;
    }
  }
  markedList.clear();
}

void WorldManager::draw() {
  for (int altitude = LOWEST_ALTITUDE; altitude <= HIGHEST_ALTITUDE; ++altitude) {
    ObjectListIterator it(&objectList);
    for (it.first(); !it.isDone(); it.next()) {
      Object *object = it.currentObject();
      if (object->getAltitude() == altitude) {
        object->draw();
      }
    }
  }
}

int WorldManager::moveObject(Object *object, Position where) {
  if (object->isSolid()) {
    const ObjectList colliders = isCollision(object, where);
    if (!colliders.isEmpty()) {
      bool allowed = true;
      ObjectListIterator it(&colliders);
      for (it.first(); !it.isDone(); it.next()) {
        Object *other = it.currentObject();
        EventCollision collision(object, other, where);
        object->eventHandler(&collision);
        other->eventHandler(&collision);
        // Solidness is read after both handlers have run, so a change they make counts for this
        // move. One blocking pair refuses it, yet the loop goes on so that the remaining colliders
        // get their events.
        if (object->getSolidness() == BLOCKING && other->getSolidness() == BLOCKING) {
          allowed = false;
        }
      }
      if (!allowed) {
        return -1;
      }
    }
  }
  object->setPosition(where);
  return 0;
}

ObjectList WorldManager::isCollision(Object *object, Position where) const {
  ObjectList colliders;
  ObjectListIterator it(&objectList);
  for (it.first(); !it.isDone(); it.next()) {
    Object *other = it.currentObject();
    // The mover is left out, or a move to its own cell would collide with itself.
    if (other != object && positionsIntersect(other->getPosition(), where) && other->isSolid()) {
      colliders.insert(other);
    }
  }
  return colliders;
}

bool WorldManager::positionsIntersect(Position p1, Position p2) const {
  return p1.getX() == p2.getX() && p1.getY() == p2.getY();
}

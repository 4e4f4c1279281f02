#ifndef WORLDMANAGER_H
#define WORLDMANAGER_H

#include "Manager.h"
#include "ObjectList.h"
#include "Position.h"

class Object;

// Owns every object: created by the first object's construction, it moves
// objects with collision tests, deletes the marked ones at the end of each
// update, and has every object draw itself, altitude 0 to 4.
class WorldManager : public Manager {
 public:
  static WorldManager *getInstance();

  // The drawing layers: an object's altitude lies between them, and the
  // higher layers are drawn over the lower ones.
  static constexpr int LOWEST_ALTITUDE = 0;
  static constexpr int HIGHEST_ALTITUDE = 4;

  int startUp() override;    // returns 1
  void shutDown() override;  // objects are neither removed nor deleted

  // membership
  int insertObject(Object *object);  // called by the Object constructor; -1 when full
  int removeObject(Object *object);  // -1 when absent
  ObjectList getAllObjects() const;  // a copy
  // deleted at the end of the next update; -1 when too many are marked
  int mark_for_delete(Object *object);

  // the frame
  void update();  // movement pass, then deletion pass
  void draw();    // every object, altitude 0 to 4, construction order within a layer

  // motion and collisions
  int moveObject(Object *object, Position where);                // 0 when moved, -1 when blocked
  ObjectList isCollision(Object *object, Position where) const;  // solid others at the cell
  bool positionsIntersect(Position p1, Position p2) const;

 private:
  WorldManager();

  ObjectList objectList;  // every object, in construction order
  ObjectList markedList;  // marked since the last update, in marking order, no duplicates
};

#endif

#ifndef OBJECT_H
#define OBJECT_H

#include <string>

#include "Position.h"

class Event;

enum Solidness {
  BLOCKING = 0,    // found by collision tests; two BLOCKING objects never share a cell by a move
  PASSABLE = 1,    // found by collision tests and told of collisions, never stops a move
  INTANGIBLE = 2,  // never found by collision tests; moves without any test
};

// Base of everything that lives in the world. The constructor registers the
// object with the world manager, which owns it from then on and deletes it in
// the update after it is marked for deletion. Nothing else deletes an object.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;

  // events and drawing
  virtual int eventHandler(Event *event);  // 1 when handled; the base ignores everything
  virtual void draw();                     // the base draws nothing

  // identity: ids count from 0 and are never reused, so an id names one object for the whole run
  int getId() const;
  void setType(std::string newType);
  std::string getType() const;

  // position and layer
  // no collision test: WorldManager::moveObject is the tested move
  void setPosition(Position newPosition);
  Position getPosition() const;
  int setAltitude(int newAltitude);  // 0 to 4; returns -1 and changes nothing otherwise
  int getAltitude() const;

  // motion, in cells per frame
  void setXVelocity(float velocity);  // also restarts the distance left at 1
  void setYVelocity(float velocity);
  float getXVelocity() const;
  float getYVelocity() const;
  int getXVelocityStep();  // whole cells to move this frame; called once per frame
  int getYVelocityStep();

  // collisions
  int setSolidness(Solidness newSolidness);  // returns 0
  Solidness getSolidness() const;
  bool isSolid() const;  // BLOCKING or PASSABLE

 private:
  int id;               // unique for the run
  Position position;    // the cell it occupies
  std::string type;     // kind of object; empty unless a subclass names it
  int altitude;         // drawing layer, 0 (first) to 4 (last)
  float xVelocity;      // cells per frame, negative to the left
  float xDistanceLeft;  // part of a cell still to travel before the next horizontal move
  float yVelocity;      // cells per frame, negative upwards
  float yDistanceLeft;  // part of a cell still to travel before the next vertical move
  Solidness solidness;  // how it takes part in collisions
};

#endif

#ifndef BENCHWORLD_H
#define BENCHWORLD_H

#include "Object.h"

// Helpers shared by the benchmarks: a small stand-in object and ways to fill
// and empty the world.
namespace benchworld {

// A scene-like object: it tells events apart by their type string, as every
// scene of the game does, counts the steps it was sent and draws one
// character at its own cell, so drawing covers the screen as objects are added.
class Dot : public Object {
 public:
  explicit Dot(int index);
  int eventHandler(Event *event) override;
  void draw() override;

 private:
  int steps;  // step events received
};

// An object that ignores every event and draws nothing: a world of these
// costs only what the engine itself does per object.
class Bare : public Object {};

// Deletes every object in the world, then fills it with n Dots.
void populate(int n);

// Deletes every object in the world, then fills it with n Bare objects.
void populateBare(int n);

// Deletes every object in the world through the world's own deletion pass.
void clear();

// n Dots that live outside the world (made, then taken out of its list), for
// the object-list benchmarks; made once, never deleted.
Object *const *looseObjects(int n);

}  // namespace benchworld

#endif

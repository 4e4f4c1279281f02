#include "BenchWorld.h"

#include <vector>

#include "Event.h"
#include "GraphicsManager.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "WorldManager.h"

namespace benchworld {

Dot::Dot(int index) : steps(0) {
  setType("Dot");
  setPosition(Position(index % 80, (index / 80) % 24));
}

int Dot::eventHandler(Event *event) {
  if (event->getType() == "__step__") {
    ++steps;
    return 1;
  }
  return 0;
}

void Dot::draw() { GraphicsManager::getInstance()->drawCh(getPosition(), '*', 7); }

void clear() {
  WorldManager *world = WorldManager::getInstance();
  const ObjectList all = world->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    world->mark_for_delete(it.currentObject());
  }
  world->update();
}

void populate(int n) {
  clear();
  for (int i = 0; i < n; ++i) {
    new Dot(i);  // the world owns it from here
  }
}

void populateBare(int n) {
  clear();
  for (int i = 0; i < n; ++i) {
    new Bare;  // the world owns it from here
  }
}

Object *const *looseObjects(int n) {
  static std::vector<Object *> pool;
  WorldManager *world = WorldManager::getInstance();
  while (static_cast<int>(pool.size()) < n) {
    Object *object = new Dot(static_cast<int>(pool.size()));
    world->removeObject(object);  // kept out of the world, so no frame draws or deletes it
    pool.push_back(object);
  }
  return pool.data();
}

}  // namespace benchworld

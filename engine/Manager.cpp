/*
 * Holds the started flag and type name common to the managers, and broadcasts events by calling
 * each world object's handler in turn, before onEvent returns.
 */
#include "Manager.h"

#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "WorldManager.h"

Manager::Manager() : type("manager"), started(false) { Manager::startUp(); }

Manager::~Manager() = default;

int Manager::startUp() {
  started = true;
  return 1;
}

void Manager::shutDown() { started = false; }

bool Manager::isStarted() const { return started; }

void Manager::setType(std::string newType) { type = std::move(newType); }

std::string Manager::getType() const { return type; }

// Returns how many objects were handed the event, 0 when the world has none; an object marked by
// an earlier handler is still visited and counted.
int Manager::onEvent(Event *event) const {
  // Walk a snapshot: handlers may create and mark objects while we deliver.
  const ObjectList snapshot = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&snapshot);
  int visited = 0;
  for (it.first(); !it.isDone(); it.next()) {
    it.currentObject()->eventHandler(event);
    ++visited;
  }
  return visited;
}

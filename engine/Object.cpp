/*
 * Keeps the state common to everything in the world and turns fractional velocities into
 * whole-cell moves. Construction numbers the object and hands it to the world manager. Setting a
 * velocity restarts that axis's remaining distance, which each step call then spends, so asking
 * for a step changes state and a second call in one frame would move the object too fast.
 */
#include "Object.h"

#include <cmath>

#include "WorldManager.h"

namespace {
// Whole cells to move this frame for one axis; see getXVelocityStep.
int velocityStep(float velocity, float &distanceLeft) {
  if (velocity == 0) {
    return 0;
  }
  distanceLeft -= std::fabs(velocity);
  if (distanceLeft > 0) {
    return 0;
  }
  // At 2.5 cells per frame, a distance of 1 drops to -1.5: 2 cells are moved and 0.5 stays; the
  // next frame reaches -2, moves 3 and leaves 1, so fractions carry over.
  const int cells = static_cast<int>(std::floor(static_cast<double>(1.0f - distanceLeft)));
  distanceLeft = static_cast<float>(1.0 + std::fmod(static_cast<double>(distanceLeft), 1.0));
  return velocity > 0 ? cells : -cells;
}
}  // namespace

Object::Object()
    : position(),
      type(),
      altitude(0),
      xVelocity(0.0f),
      xDistanceLeft(0.0f),
      yVelocity(0.0f),
      yDistanceLeft(0.0f),
      solidness(BLOCKING) {
  static int ids = 0;
  id = ids++;
  // A full world refuses the object; it then lives outside it, unseen.
  WorldManager::getInstance()->insertObject(this);
}

Object::~Object() = default;

int Object::eventHandler(Event *) { return 0; }

void Object::draw() {}

int Object::getId() const { return id; }

void Object::setType(std::string newType) { type = std::move(newType); }

std::string Object::getType() const { return type; }

void Object::setPosition(Position newPosition) { position = newPosition; }

Position Object::getPosition() const { return position; }

int Object::setAltitude(int newAltitude) {
  if (newAltitude < WorldManager::LOWEST_ALTITUDE || newAltitude > WorldManager::HIGHEST_ALTITUDE) {
    return -1;
  }
  altitude = newAltitude;
  return 0;
}

int Object::getAltitude() const { return altitude; }

void Object::setXVelocity(float velocity) {
  xVelocity = velocity;
  // Setting a speed below 1 every frame would hold the object still, since the distance never runs
  // out.
  xDistanceLeft = 1.0f;
}

void Object::setYVelocity(float velocity) {
  yVelocity = velocity;
  yDistanceLeft = 1.0f;
}

float Object::getXVelocity() const { return xVelocity; }

float Object::getYVelocity() const { return yVelocity; }

int Object::getXVelocityStep() { return velocityStep(xVelocity, xDistanceLeft); }

int Object::getYVelocityStep() { return velocityStep(yVelocity, yDistanceLeft); }

int Object::setSolidness(Solidness newSolidness) {
  solidness = newSolidness;
  return 0;
}

Solidness Object::getSolidness() const { return solidness; }

bool Object::isSolid() const { return solidness == BLOCKING || solidness == PASSABLE; }

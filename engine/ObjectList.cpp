#include "ObjectList.h"

#include <algorithm>

#include "Object.h"

ObjectList::ObjectList() : count(0) {}

// Copies only the entries in use: a broadcast snapshots the world every frame.
ObjectList::ObjectList(const ObjectList &other) : count(other.count) {
  std::copy(other.objects, other.objects + other.count, objects);
}

ObjectList &ObjectList::operator=(const ObjectList &other) {
  if (this != &other) {
    count = other.count;
    std::copy(other.objects, other.objects + other.count, objects);
  }
  return *this;
}

int ObjectList::insert(Object *object) {
  if (count == OBJECT_LIST_CAPACITY) {
    return -1;
  }
  objects[count++] = object;
  return 0;
}

int ObjectList::remove(Object *object) {
  // Matched by id, so the given object must be alive.
  const int id = object->getId();
  for (int i = 0; i < count; ++i) {
    if (objects[i] != nullptr && objects[i]->getId() == id) {
      std::copy(objects + i + 1, objects + count, objects + i);
      --count;
      return 0;
    }
  }
  return -1;
}

void ObjectList::clear() { count = 0; }

int ObjectList::getCount() const { return count; }

bool ObjectList::isEmpty() const { return count == 0; }

bool ObjectList::isFull() const { return count == OBJECT_LIST_CAPACITY; }

#include "ObjectListIterator.h"

#include "ObjectList.h"

ObjectListIterator::ObjectListIterator(const ObjectList *list) : index(0), list(list) {}

void ObjectListIterator::first() { index = 0; }

void ObjectListIterator::next() { ++index; }

bool ObjectListIterator::isDone() const { return index >= list->count; }

Object *ObjectListIterator::currentObject() const {
  return isDone() ? nullptr : list->objects[index];
}

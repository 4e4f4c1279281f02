#ifndef OBJECTLISTITERATOR_H
#define OBJECTLISTITERATOR_H

#include "ObjectList.h"

class Object;

// Walks a list by index. It reads the list's count at every call, so entries
// appended during a walk are reached by it.
class ObjectListIterator {
 public:
  explicit ObjectListIterator(const ObjectList *walked);

  void first();
  void next();
  bool isDone() const;
  Object *currentObject() const;  // null when done

 private:
  int index;               // the current entry
  const ObjectList *list;  // the list walked, not owned
};

// Defined here, where every walk can inline them: broadcasts, the update and
// the five drawing passes walk the whole world every frame.
inline void ObjectListIterator::first() { index = 0; }

inline void ObjectListIterator::next() { ++index; }

inline bool ObjectListIterator::isDone() const { return index >= list->count; }

inline Object *ObjectListIterator::currentObject() const {
  return isDone() ? nullptr : list->objects[index];
}

#endif

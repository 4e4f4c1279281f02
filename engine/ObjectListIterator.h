#ifndef OBJECTLISTITERATOR_H
#define OBJECTLISTITERATOR_H

class Object;
class ObjectList;

// Walks a list by index. It reads the list's count at every call, so entries
// appended during a walk are reached by it.
class ObjectListIterator {
 public:
  explicit ObjectListIterator(const ObjectList *list);

  void first();
  void next();
  bool isDone() const;
  Object *currentObject() const;  // null when done

 private:
  int index;               // the current entry
  const ObjectList *list;  // the list walked, not owned
};

#endif

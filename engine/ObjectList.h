#ifndef OBJECTLIST_H
#define OBJECTLIST_H

class Object;
class ObjectListIterator;

constexpr int OBJECT_LIST_CAPACITY = 5000;

// A fixed-capacity, order-keeping list of object pointers. It never allocates
// and owns nothing; a copy holds the same pointers.
class ObjectList {
 public:
  ObjectList();
  ObjectList(const ObjectList &other);
  ObjectList &operator=(const ObjectList &other);

  int insert(Object *object);  // appends; -1 and no change when full
  int remove(Object *object);  // first entry with the same id; -1 when none matches
  void clear();
  int getCount() const;
  bool isEmpty() const;
  bool isFull() const;

 private:
  friend class ObjectListIterator;

  int count;                              // entries in use
  Object *objects[OBJECT_LIST_CAPACITY];  // entries 0 to count - 1, in insertion order
};

#endif

#include "ObjectListIterator.h"

// first, next, isDone and currentObject are inline, in the header.
ObjectListIterator::ObjectListIterator(const ObjectList *walked) : index(0), list(walked) {}

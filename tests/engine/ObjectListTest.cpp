/*
 * Checks a list of object pointers with a fixed capacity, and the iterator that walks it. Most
 * tests turn a list into a vector with entries() and compare the whole walk, so order, duplicates
 * and null entries all count. Each test gets three new objects, which the world deletes
 * afterwards; putting them in a list or taking them out never affects their life. The last tests
 * change a list while an iterator stands on it, and fix what the walk sees then.
 */
#include "ObjectList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "ObjectListIterator.h"
#include "TestTerminal.h"

namespace {

// The objects a list holds, front to back, as walked by an iterator.
std::vector<Object *> entries(const ObjectList &list) {
  std::vector<Object *> walked;
  ObjectListIterator it(&list);
  // Ends on isDone() and not on a null object, because a list may hold null entries and the walk
  // has to go past them.
  for (it.first(); !it.isDone(); it.next()) {
    walked.push_back(it.currentObject());
  }
  return walked;
}

// Lists hold objects but own none; the objects themselves belong to the world.
class ObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testterm::clearWorld();
    a = new Object;
    b = new Object;
    c = new Object;
  }
  // The lists are locals of the test bodies and are gone by now, so no list is left pointing at a
  // deleted object.
  void TearDown() override { testterm::clearWorld(); }

  Object *a = nullptr;
  Object *b = nullptr;
  Object *c = nullptr;
};

TEST_F(ObjectListTest, StartsEmpty) {
  const ObjectList list;
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(entries(list).empty());
}

TEST_F(ObjectListTest, InsertAppendsInOrder) {
  ObjectList list;
  EXPECT_EQ(list.insert(a), 0);
  EXPECT_EQ(list.insert(b), 0);
  EXPECT_EQ(list.insert(c), 0);
  EXPECT_EQ(list.getCount(), 3);
  EXPECT_FALSE(list.isEmpty());
  EXPECT_EQ(entries(list), (std::vector<Object *>{a, b, c}));
}

TEST_F(ObjectListTest, HoldsExactlyFiveThousandAndRefusesTheNext) {
  ObjectList list;
  for (int i = 0; i < OBJECT_LIST_CAPACITY; ++i) {
    // Asked before each insert, so the list must still report room when it holds 4999 entries.
    ASSERT_FALSE(list.isFull()) << "full after " << i;
    // Alternates the two objects: the last index, 4999, is odd, so the last entry must be b. c is
    // kept out until the refused insert.
    ASSERT_EQ(list.insert(i % 2 == 0 ? a : b), 0) << "entry " << i;
  }
  // Pins the number itself, as the loop alone would pass with any capacity.
  EXPECT_EQ(OBJECT_LIST_CAPACITY, 5000);
  EXPECT_TRUE(list.isFull());
  EXPECT_EQ(list.insert(c), -1);
  EXPECT_EQ(list.getCount(), 5000);
  // The refused object is nowhere in the list, and the last entry is intact.
  const std::vector<Object *> walked = entries(list);
  // Stops the test if the size is wrong, since back() on an empty vector is undefined.
  ASSERT_EQ(walked.size(), 5000u);
  EXPECT_EQ(walked.back(), b);
  for (const Object *entry : walked) {
    ASSERT_NE(entry, c);
  }
}

TEST_F(ObjectListTest, ClearEmptiesAndMakesRoomForAFullListAgain) {
  ObjectList list;
  for (int i = 0; i < OBJECT_LIST_CAPACITY; ++i) {
    list.insert(a);
  }
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(list.isFull());
  EXPECT_EQ(list.getCount(), 0);
  for (int i = 0; i < OBJECT_LIST_CAPACITY; ++i) {
    // A clear that left even one place taken would make the end of this second filling fail.
    ASSERT_EQ(list.insert(b), 0) << "entry " << i << " after clear";
  }
  EXPECT_TRUE(list.isFull());
}

TEST_F(ObjectListTest, RemoveKeepsTheOrderOfTheRest) {
  struct Case {
    const char *name;
    int removed;  // index into {a, b, c}
    // Indices into {a, b, c} again: removing index 1 leaves {0, 2}, so the walk must give a, then
    // c, with no gap between them.
    std::vector<int> left;
  };
  const Case cases[] = {
      {"first", 0, {1, 2}},
      {"middle", 1, {0, 2}},
      {"last", 2, {0, 1}},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    Object *const objects[] = {a, b, c};
    ObjectList list;
    list.insert(a);
    list.insert(b);
    list.insert(c);
    EXPECT_EQ(list.remove(objects[row.removed]), 0);
    std::vector<Object *> expected;
    for (const int index : row.left) {
      expected.push_back(objects[index]);
    }
    EXPECT_EQ(entries(list), expected);
    EXPECT_EQ(list.getCount(), 2);
  }
}

TEST_F(ObjectListTest, RemovingAnAbsentObjectChangesNothing) {
  ObjectList list;
  // An empty list gives the same -1 as a list that lacks the object.
  EXPECT_EQ(list.remove(a), -1);
  EXPECT_TRUE(list.isEmpty());

  list.insert(a);
  list.insert(b);
  EXPECT_EQ(list.remove(c), -1);
  EXPECT_EQ(entries(list), (std::vector<Object *>{a, b}));
}

TEST_F(ObjectListTest, DuplicatesAreKeptAndRemovedOneAtATime) {
  ObjectList list;
  list.insert(a);
  list.insert(b);
  list.insert(a);
  EXPECT_EQ(list.getCount(), 3);

  EXPECT_EQ(list.remove(a), 0);
  // The first match goes: {a, b, a} becomes {b, a}. Taking the last one would have left {a, b}.
  EXPECT_EQ(entries(list), (std::vector<Object *>{b, a}));
  EXPECT_EQ(list.remove(a), 0);
  EXPECT_EQ(entries(list), (std::vector<Object *>{b}));
  EXPECT_EQ(list.remove(a), -1);
}

TEST_F(ObjectListTest, RemoveStepsOverNullEntries) {
  ObjectList list;
  // Null is accepted as an entry and counted, so the search for b has to pass two nulls before it
  // finds b at index 3.
  EXPECT_EQ(list.insert(nullptr), 0);
  list.insert(a);
  list.insert(nullptr);
  list.insert(b);
  EXPECT_EQ(list.remove(b), 0);
  EXPECT_EQ(entries(list), (std::vector<Object *>{nullptr, a, nullptr}));
  EXPECT_EQ(list.remove(c), -1);
  EXPECT_EQ(list.getCount(), 3);
}

TEST_F(ObjectListTest, CopiesAreIndependent) {
  ObjectList original;
  original.insert(a);
  original.insert(b);

  ObjectList copy(original);
  copy.insert(c);
  copy.remove(a);
  EXPECT_EQ(entries(original), (std::vector<Object *>{a, b}));
  EXPECT_EQ(entries(copy), (std::vector<Object *>{b, c}));

  ObjectList assigned;
  assigned.insert(c);
  assigned.insert(c);
  assigned.insert(c);
  // The target holds three entries and the source two, so the count must shrink and no old c may
  // remain at the end.
  assigned = original;
  EXPECT_EQ(entries(assigned), (std::vector<Object *>{a, b}));
  assigned.clear();
  EXPECT_EQ(original.getCount(), 2);
}

TEST_F(ObjectListTest, AssignmentWritesNothingOutsideTheList) {
  // Guards either side of the list catch a copy that runs outside it, which
  // the list's own entries may not show.
  struct Guarded {
    long before[4] = {7, 7, 7, 7};
    ObjectList list;
    long after[4] = {7, 7, 7, 7};
  };
  // Sizes 0, 1, 3 and 5, each assigned over each, give 16 pairs: growing, shrinking, equal and
  // empty on either side.
  const std::vector<std::vector<Object *>> contents = {{}, {a}, {a, b, c}, {c, b, a, a, b}};
  for (const std::vector<Object *> &from : contents) {
    for (const std::vector<Object *> &to : contents) {
      SCOPED_TRACE(std::to_string(from.size()) + " entries over " + std::to_string(to.size()));
      const std::unique_ptr<Guarded> source(new Guarded);
      const std::unique_ptr<Guarded> target(new Guarded);
      for (Object *o : from) {
        source->list.insert(o);
      }
      for (Object *o : to) {
        target->list.insert(o);
      }
      // Only the list member is assigned. Assigning the whole struct would copy the guards as well
      // and could cover up a stray write.
      target->list = source->list;
      EXPECT_EQ(entries(target->list), from);
      EXPECT_EQ(entries(source->list), from);
      for (const Guarded *g : {source.get(), target.get()}) {
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(g->before[i], 7) << "before the list, " << i;
          EXPECT_EQ(g->after[i], 7) << "after the list, " << i;
        }
      }
    }
  }
}

TEST_F(ObjectListTest, IteratorOnAnEmptyListIsDoneAtOnce) {
  const ObjectList list;
  ObjectListIterator it(&list);
  // A new iterator already stands at the start, so it can be used without calling first().
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentObject(), nullptr);
  it.first();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentObject(), nullptr);
}

TEST_F(ObjectListTest, IteratorGivesNullPastTheLastEntryAndRewinds) {
  ObjectList list;
  list.insert(a);
  list.insert(b);
  ObjectListIterator it(&list);
  EXPECT_EQ(it.currentObject(), a);
  it.next();
  EXPECT_EQ(it.currentObject(), b);
  EXPECT_FALSE(it.isDone());
  it.next();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentObject(), nullptr);
  // Stepping on past the end must change nothing, and first() below must still bring the walk
  // back.
  it.next();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentObject(), nullptr);
  it.first();
  EXPECT_FALSE(it.isDone());
  EXPECT_EQ(it.currentObject(), a);
}

// The end is judged against the list as it is at each step: a adds b, b adds c, and the walk stops
// because c adds nothing.
TEST_F(ObjectListTest, IteratorReachesEntriesAppendedDuringTheWalk) {
  ObjectList list;
  list.insert(a);
  std::vector<Object *> walked;
  ObjectListIterator it(&list);
  for (it.first(); !it.isDone(); it.next()) {
    walked.push_back(it.currentObject());
    if (it.currentObject() == a) {
      list.insert(b);
    } else if (it.currentObject() == b) {
      list.insert(c);
    }
  }
  EXPECT_EQ(walked, (std::vector<Object *>{a, b, c}));
}

TEST_F(ObjectListTest, IteratorSeesRemovalsDuringTheWalk) {
  ObjectList list;
  list.insert(a);
  list.insert(b);
  ObjectListIterator it(&list);
  it.first();
  list.remove(a);
  // The walk follows the list as it now is: b moved to the front.
  EXPECT_EQ(it.currentObject(), b);
  // One step ends the walk, as one entry is left. A loop that removes the current entry and then
  // steps would therefore pass over the entry that moved into its place.
  it.next();
  EXPECT_TRUE(it.isDone());
}

}  // namespace

/*
 * Pins down coordinates, ids, defaults, altitude limits, solidness and the way a fractional
 * velocity becomes whole-cell steps. An object joins the world as it is constructed, so the tests
 * make objects with a bare new and leave them to the world. Asking for a velocity step changes the
 * object: each call stands for one frame, so the number and order of calls matter. The velocity
 * tests reach both axes through a table of member pointers. The id counter survives the emptying
 * of the world, which is why absolute numbers are checked in a separate process.
 */
#include "Object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GTestCompat.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Position.h"
#include "TestTerminal.h"
#include "WorldManager.h"

namespace {

// The world is shared by the whole process, so it is emptied before each test as well as after;
// counts such as "exactly one object" depend on it.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { testterm::clearWorld(); }
  void TearDown() override { testterm::clearWorld(); }
};

TEST(PositionTest, CoordinatesAreSetTogetherOrApart) {
  EXPECT_EQ(Position().getX(), 0);
  EXPECT_EQ(Position().getY(), 0);

  Position p(-3, 7);
  EXPECT_EQ(p.getX(), -3);
  EXPECT_EQ(p.getY(), 7);
  p.setX(12);
  EXPECT_EQ(p.getX(), 12);
  // The untouched coordinate is read again after each setter, so one that wrote both would show.
  EXPECT_EQ(p.getY(), 7);
  p.setY(-1);
  EXPECT_EQ(p.getX(), 12);
  EXPECT_EQ(p.getY(), -1);
  p.setXY(79, 23);
  EXPECT_EQ(p.getX(), 79);
  EXPECT_EQ(p.getY(), 23);
}

TEST_F(ObjectTest, IdsCountUpAndAreNotReusedAfterDeletion) {
  Object *first = new Object;
  Object *second = new Object;
  // Only the difference is compared, since earlier tests in the same process may have used up ids.
  EXPECT_EQ(second->getId(), first->getId() + 1);
  // Kept now, because the update below deletes the object.
  const int secondId = second->getId();

  WorldManager::getInstance()->mark_for_delete(first);
  WorldManager::getInstance()->mark_for_delete(second);
  WorldManager::getInstance()->update();

  const Object *third = new Object;
  EXPECT_EQ(third->getId(), secondId + 1);
}

TEST_F(ObjectTest, FreshObjectHasTheDefaultsAndJoinsTheWorld) {
  Object *object = new Object;
  EXPECT_EQ(object->getPosition().getX(), 0);
  EXPECT_EQ(object->getPosition().getY(), 0);
  EXPECT_EQ(object->getAltitude(), 0);
  EXPECT_EQ(object->getSolidness(), BLOCKING);
  EXPECT_TRUE(object->isSolid());
  EXPECT_EQ(object->getType(), "");
  EXPECT_EQ(object->getXVelocity(), 0.0f);
  EXPECT_EQ(object->getYVelocity(), 0.0f);
  // Asked several times, so that a fraction building up at zero velocity would show in a later
  // frame.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(object->getXVelocityStep(), 0);
    EXPECT_EQ(object->getYVelocityStep(), 0);
  }

  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  int found = 0;
  for (it.first(); !it.isDone(); it.next()) {
    found += it.currentObject() == object ? 1 : 0;
  }
  // Together with the count below: the object joined exactly once, and nothing else is there.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(all.getCount(), 1);
}

TEST_F(ObjectTest, AltitudeOutsideZeroToFourIsRefused) {
  struct Case {
    int requested;
    int result;
    int altitudeAfter;  // starting from 2
  };
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 1}, {4, 0, 4}, {5, -1, 2}, {-1, -1, 2}, {100, -1, 2}, {-100, -1, 2},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE("setAltitude(" + std::to_string(row.requested) + ")");
    Object *object = new Object;
    // Starting from 2 tells a refusal from clamping: a request for 5 must leave 2, where clamping
    // would give 4.
    ASSERT_EQ(object->setAltitude(2), 0);
    EXPECT_EQ(object->setAltitude(row.requested), row.result);
    EXPECT_EQ(object->getAltitude(), row.altitudeAfter);
  }
}

// One axis of an object's motion, so that each case runs on both.
struct Axis {
  const char *name;
  void (Object::*set)(float);
  float (Object::*get)() const;
  int (Object::*step)();
};
const Axis kAxes[] = {
    {"x", &Object::setXVelocity, &Object::getXVelocity, &Object::getXVelocityStep},
    {"y", &Object::setYVelocity, &Object::getYVelocity, &Object::getYVelocityStep},
};

// Advances the object by the given number of frames. A second call carries on from the fraction
// the first one left.
std::vector<int> steps(Object *object, const Axis &axis, int frames) {
  std::vector<int> moved;
  for (int i = 0; i < frames; ++i) {
    moved.push_back((object->*axis.step)());
  }
  return moved;
}

TEST_F(ObjectTest, VelocityTurnsIntoWholeCellSteps) {
  struct Case {
    float velocity;
    std::vector<int> cells;  // frames 1 to 8 after setting the velocity
  };
  // The steps are the differences of the distance so far, cut toward zero. At 1.5 the distances
  // 1.5, 3, 4.5, 6 are cut to 1, 3, 4, 6, giving 1, 2, 1, 2. At -0.5 they are cut to 0, -1, -1,
  // -2, giving 0, -1, 0, -1.
  const Case cases[] = {
      {0.25f, {0, 0, 0, 1, 0, 0, 0, 1}},     {0.5f, {0, 1, 0, 1, 0, 1, 0, 1}},
      {-0.5f, {0, -1, 0, -1, 0, -1, 0, -1}}, {1.5f, {1, 2, 1, 2, 1, 2, 1, 2}},
      {2.0f, {2, 2, 2, 2, 2, 2, 2, 2}},      {-1.0f, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {1.0f, {1, 1, 1, 1, 1, 1, 1, 1}},      {-0.25f, {0, 0, 0, -1, 0, 0, 0, -1}},
      {0.0f, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Axis &axis : kAxes) {
    for (const Case &row : cases) {
      SCOPED_TRACE(std::string(axis.name) + " velocity " + std::to_string(row.velocity));
      Object *object = new Object;
      (object->*axis.set)(row.velocity);
      // Exact comparison holds, as the value is stored and read back without arithmetic.
      EXPECT_EQ((object->*axis.get)(), row.velocity);
      EXPECT_EQ(steps(object, axis, 8), row.cells);
    }
  }
}

TEST_F(ObjectTest, AxesMoveIndependently) {
  Object *object = new Object;
  object->setXVelocity(0.5f);
  object->setYVelocity(-1.0f);
  std::vector<int> xs;
  std::vector<int> ys;
  // The calls alternate, so a fraction shared between the axes would spoil both rows.
  for (int frame = 0; frame < 4; ++frame) {
    xs.push_back(object->getXVelocityStep());
    ys.push_back(object->getYVelocityStep());
  }
  EXPECT_EQ(xs, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(ys, (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(ObjectTest, SettingAVelocityAgainRestartsTheCount) {
  for (const Axis &axis : kAxes) {
    SCOPED_TRACE(axis.name);
    Object *object = new Object;
    (object->*axis.set)(0.25f);
    EXPECT_EQ(steps(object, axis, 2), (std::vector<int>{0, 0}));
    // Half a cell already travelled is forgotten: four more frames to the next move.
    (object->*axis.set)(0.25f);
    EXPECT_EQ(steps(object, axis, 4), (std::vector<int>{0, 0, 0, 1}));

    // Likewise after a change of speed and direction.
    (object->*axis.set)(0.5f);
    EXPECT_EQ(steps(object, axis, 1), (std::vector<int>{0}));
    (object->*axis.set)(-0.5f);
    // Had the half cell from the line before been kept, it would cancel the first -0.5 and the
    // result would be 0, 0.
    EXPECT_EQ(steps(object, axis, 2), (std::vector<int>{0, -1}));
  }
}

TEST_F(ObjectTest, StoppingAndRestartingBeginsAFreshCell) {
  Object *object = new Object;
  object->setXVelocity(0.25f);
  EXPECT_EQ(steps(object, kAxes[0], 3), (std::vector<int>{0, 0, 0}));
  object->setXVelocity(0.0f);
  EXPECT_EQ(steps(object, kAxes[0], 5), (std::vector<int>{0, 0, 0, 0, 0}));
  object->setXVelocity(0.25f);
  // The three frames before the stop covered 0.75 of a cell. Were that kept, the first frame here
  // would already move.
  EXPECT_EQ(steps(object, kAxes[0], 4), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(ObjectTest, SolidnessDecidesIsSolid) {
  struct Case {
    Solidness solidness;
    int value;
    bool solid;
  };
  // Solid means taking part in collisions, not stopping others: PASSABLE counts as solid too.
  const Case cases[] = {{BLOCKING, 0, true}, {PASSABLE, 1, true}, {INTANGIBLE, 2, false}};
  Object *object = new Object;
  for (const Case &row : cases) {
    SCOPED_TRACE("solidness " + std::to_string(row.value));
    EXPECT_EQ(static_cast<int>(row.solidness), row.value);
    EXPECT_EQ(object->setSolidness(row.solidness), 0);
    EXPECT_EQ(object->getSolidness(), row.solidness);
    EXPECT_EQ(object->isSolid(), row.solid);
  }
}

// The id counter is a fresh process's own: its first object is number 0, its
// tenth number 9, whatever was deleted in between.
TEST(ObjectDeathTest, FirstObjectOfAProcessIsNumberZero) {
  // This style runs the test binary anew for the child, so its counter starts afresh instead of
  // being inherited from the tests already run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int ids[10];
        for (int i = 0; i < 10; ++i) {
          Object *object = new Object;
          ids[i] = object->getId();
          // Deletes objects 0, 3, 6 and 9 along the way; a counter that reused freed ids would
          // repeat a number.
          if (i % 3 == 0) {
            WorldManager::getInstance()->mark_for_delete(object);
            WorldManager::getInstance()->update();
          }
        }
        bool ok = true;
        for (int i = 0; i < 10; ++i) {
          if (ids[i] != i) {
            std::fprintf(stderr, "object %d has id %d\n", i + 1, ids[i]);
            ok = false;
          }
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

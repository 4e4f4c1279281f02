/*
 * Checks the event classes as carriers of data: what each holds when fresh, what its setters
 * replace, and that a plain Object answers 0 to each kind. One table of factories and type strings
 * drives the tests that run over all six classes, so a row added there is covered by construction,
 * retyping and the unhandled-event check together. The tests that make Objects use fixtures that
 * clear the world on both sides, because an Object enters the world as it is constructed.
 */
#include "Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EventCollision.h"
#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventOut.h"
#include "EventStep.h"
#include "Object.h"
#include "Position.h"
#include "TestTerminal.h"

namespace {

struct TypeCase {
  const char *name;
  // Captureless lambdas convert to this plain function pointer. Each call makes a new event, so a
  // type replaced in one test cannot show up in another.
  std::unique_ptr<Event> (*make)();
  const char *type;
};

const TypeCase kTypes[] = {
    {"Event", [] { return std::unique_ptr<Event>(new Event); }, "__undefined__"},
    {"EventStep", [] { return std::unique_ptr<Event>(new EventStep); }, "__step__"},
    {"EventCollision", [] { return std::unique_ptr<Event>(new EventCollision); }, "__collision__"},
    {"EventOut", [] { return std::unique_ptr<Event>(new EventOut); }, "__out__"},
    {"EventKeyboard", [] { return std::unique_ptr<Event>(new EventKeyboard); }, "__keyboard__"},
    {"EventMouse", [] { return std::unique_ptr<Event>(new EventMouse); }, "__mouse__"},
};

TEST(EventTest, EachClassCarriesItsTypeStringFromConstruction) {
  for (const TypeCase &row : kTypes) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<Event> event = row.make();
    // getType() gives a std::string, so the characters are compared, not the addresses of two
    // literals.
    EXPECT_EQ(event->getType(), row.type);
  }
}

TEST(EventTest, SetTypeReplacesTheStringWhateverTheClass) {
  for (const TypeCase &row : kTypes) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<Event> event = row.make();
    event->setType("__endBattle__");
    EXPECT_EQ(event->getType(), "__endBattle__");
    // An empty type is kept as it is; the class's own string does not come back.
    event->setType("");
    EXPECT_EQ(event->getType(), "");
  }
}

TEST(EventTest, StepCountStartsAtZero) {
  EventStep step;
  EXPECT_EQ(step.getStepCount(), 0);
  step.setStepCount(41);
  EXPECT_EQ(step.getStepCount(), 41);
  EXPECT_EQ(step.getType(), "__step__");
}

class EventCollisionTest : public ::testing::Test {
 protected:
  // Clearing first as well as last keeps objects left by an earlier test out of this one.
  void SetUp() override { testterm::clearWorld(); }
  void TearDown() override { testterm::clearWorld(); }
};

TEST_F(EventCollisionTest, DefaultHasNoObjectsAtTheOrigin) {
  const EventCollision collision;
  EXPECT_EQ(collision.getObject1(), nullptr);
  EXPECT_EQ(collision.getObject2(), nullptr);
  EXPECT_EQ(collision.getPosition().getX(), 0);
  EXPECT_EQ(collision.getPosition().getY(), 0);
}

TEST_F(EventCollisionTest, CarriesTheMoverTheOtherAndTheCell) {
  Object *mover = new Object;
  Object *other = new Object;
  // The row of -3 must come back unchanged: the event neither clamps nor rejects a cell off the
  // screen.
  const EventCollision collision(mover, other, Position(12, -3));
  EXPECT_EQ(collision.getType(), "__collision__");
  EXPECT_EQ(collision.getObject1(), mover);
  EXPECT_EQ(collision.getObject2(), other);
  EXPECT_EQ(collision.getPosition().getX(), 12);
  EXPECT_EQ(collision.getPosition().getY(), -3);
}

TEST_F(EventCollisionTest, FieldsAreReplacedOneByOne) {
  Object *mover = new Object;
  Object *other = new Object;
  EventCollision collision(mover, other, Position(1, 2));
  // The pair goes from (mover, other) to (other, other) to (other, mover): the same object may
  // stand on both sides, and neither setter touches the other field.
  collision.setObject1(other);
  EXPECT_EQ(collision.getObject1(), other);
  EXPECT_EQ(collision.getObject2(), other);
  collision.setObject2(mover);
  EXPECT_EQ(collision.getObject2(), mover);
  EXPECT_EQ(collision.getObject1(), other);
  collision.setPosition(Position(40, 20));
  EXPECT_EQ(collision.getPosition().getX(), 40);
  EXPECT_EQ(collision.getPosition().getY(), 20);
  EXPECT_EQ(collision.getObject1(), other);
}

TEST(EventInputTest, AFreshMouseEventIsAClickAtTheOrigin) {
  const EventMouse mouse;
  EXPECT_EQ(mouse.getMouseAction(), CLICKED);
  EXPECT_EQ(mouse.getMouseX(), 0);
  EXPECT_EQ(mouse.getMouseY(), 0);
}

// Key 0 is the one the input manager never delivers: a handler can tell a
// fresh event from a key.
TEST(EventInputTest, AFreshKeyboardEventHasKeyZero) {
  const EventKeyboard key;
  EXPECT_EQ(key.getKey(), 0);
}

class PlainObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { testterm::clearWorld(); }
  void TearDown() override { testterm::clearWorld(); }
};

TEST_F(PlainObjectTest, HandlesNoEvent) {
  // Subclasses answer 1 for the events they handle; the base answers 0 to all.
  Object *plain = new Object;
  for (const TypeCase &row : kTypes) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<Event> event = row.make();
    // The handler is only lent the event; the unique_ptr still deletes it at the end of the pass.
    EXPECT_EQ(plain->eventHandler(event.get()), 0);
  }
}

TEST(EventInputTest, KeyboardAndMouseFieldsRoundTrip) {
  EventKeyboard key;
  key.setKey(KEYCODE_RIGHT);
  // 261 does not fit in one byte, so this fails if the key is ever narrowed to a char.
  EXPECT_EQ(key.getKey(), 261);
  EXPECT_EQ(key.getType(), "__keyboard__");

  EventMouse mouse;
  mouse.setMouseAction(CLICKED);
  mouse.setMouseX(79);
  mouse.setMouseY(23);
  EXPECT_EQ(mouse.getMouseAction(), CLICKED);
  // Pins the enumerator to zero, so a zeroed action reads as a click.
  EXPECT_EQ(static_cast<int>(CLICKED), 0);
  EXPECT_EQ(mouse.getMouseX(), 79);
  EXPECT_EQ(mouse.getMouseY(), 23);
  EXPECT_EQ(mouse.getType(), "__mouse__");
}

}  // namespace

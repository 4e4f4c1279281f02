/*
 * Runs the world through moves, events, draws and deletions, and compares what happened, in order,
 * with what is expected. Recording objects write a line for each call into a journal held by the
 * fixture; a test sets up objects, calls the world and reads the lines back. Objects enter the
 * world when constructed and are destroyed in the deletion pass of an update, not at the moment
 * they are marked. Setting a position directly sends no events, so a scene can be laid out without
 * disturbing the journal; only moves through the world look for collisions.
 */
#include "WorldManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Event.h"
#include "EventCollision.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Position.h"
#include "TestTerminal.h"

namespace {

using Journal = std::vector<std::string>;

// Gives "x,y", so Position(6, 5) reads "6,5" in the journal and in failure messages.
std::string cell(Position p) { return std::to_string(p.getX()) + "," + std::to_string(p.getY()); }

// A world object that writes down, under its name, every event it gets, every
// draw it is asked for and its own deletion. A collision is written as
// "name collision mover->other@x,y". It can be given something to do when an
// event arrives, and a glyph to draw at its cell.
class Recorder : public Object {
 public:
  // The base constructor has already put the object into the world when the name is set as its
  // type. Without a mark the recorder notes its draws but puts nothing on the screen.
  Recorder(Journal *record, const std::string &name, char mark = '\0')
      : journal(record), glyph(mark) {
    setType(name);
  }
  // Writes through the borrowed journal pointer, so the journal must outlive the recorder. The
  // type is still readable here, because the base part is destroyed after this body.
  ~Recorder() override { journal->push_back(getType() + " deleted"); }

  int eventHandler(Event *event) override {
    std::string line = getType() + " " + event->getType();
    // The type string is what makes the cast below valid; only a collision event carries the two
    // objects and the position.
    if (event->getType() == "__collision__") {
      const auto *collision = static_cast<EventCollision *>(event);
      line = getType() + " collision " + collision->getObject1()->getType() + "->" +
             collision->getObject2()->getType() + "@" + cell(collision->getPosition());
    }
    // Written before the reaction runs, so whatever the reaction sets off comes later in the
    // journal.
    journal->push_back(line);
    if (react) {
      react(*this, event);
    }
    return 1;
  }

  void draw() override {
    journal->push_back(getType() + " draw");
    // The draw is noted either way, which lets order be tested without looking at the screen.
    if (glyph != '\0') {
      GraphicsManager::getInstance()->drawCh(getPosition(), glyph, 7);
    }
  }

  // Empty unless a test sets it. It receives the recorder itself, so a reaction can act on its
  // owner without capturing a pointer.
  std::function<void(Recorder &, Event *)> react;

 private:
  Journal *journal;
  char glyph;
};

// Compares addresses only and never looks into the object sought, which may therefore be outside
// the world.
bool inWorld(const Object *object) {
  // The copy needs a name of its own: the iterator is given its address and must not outlive it.
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    if (it.currentObject() == object) {
      return true;
    }
  }
  return false;
}

// Lists the names in world order, so comparing the result checks membership and order at once.
std::vector<std::string> typesInWorld() {
  std::vector<std::string> types;
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    types.push_back(it.currentObject()->getType());
  }
  return types;
}

int countOf(const std::string &text, const std::string &piece) {
  int found = 0;
  // The search resumes one character after each match, so overlapping matches would count too. The
  // mark line cannot overlap itself, as its first character occurs in it only once.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++found;
  }
  return found;
}

// Must match the logged line to the letter, spaces and newline included, or the counts before and
// after a mark would not differ.
const char kMarkLine[] = "|  Message:  marking for deletion\n";

class WorldManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { testterm::clearWorld(); }
  // Runs before the fixture's members are destroyed, so recorders deleted here still have a
  // journal to write to.
  void TearDown() override { testterm::clearWorld(); }

  // The world keeps the new recorder; the pointer returned is good only until the object is
  // deleted. Recorders made without a position all share cell 0,0, which is harmless while nothing
  // is moved there.
  Recorder *make(const std::string &name, Position at = Position(),
                 Solidness solidness = BLOCKING) {
    auto *recorder = new Recorder(&journal, name);
    recorder->setPosition(at);
    recorder->setSolidness(solidness);
    return recorder;
  }

  WorldManager *world = WorldManager::getInstance();
  Journal journal;
};

TEST_F(WorldManagerTest, IsOneStartedInstanceNamedWorldManager) {
  EXPECT_EQ(WorldManager::getInstance(), world);
  EXPECT_TRUE(world->isStarted());
  EXPECT_EQ(world->getType(), "WorldManager");
}

TEST_F(WorldManagerTest, ObjectsJoinInConstructionOrder) {
  make("a");
  make("b");
  make("c");
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(WorldManagerTest, GetAllObjectsIsACopy) {
  Recorder *a = make("a");
  ObjectList copy = world->getAllObjects();
  copy.remove(a);
  copy.insert(nullptr);
  // Were the list shared with the world, "a" would be missing here and a null pointer would be in
  // its place.
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"a"}));
}

TEST_F(WorldManagerTest, MarkingTwiceLogsOnceAndDeletesOnce) {
  Recorder *a = make("a");
  // The log may already hold such lines from earlier tests, so only the increase is checked.
  const int linesBefore = countOf(testterm::logText(), kMarkLine);
  EXPECT_EQ(world->mark_for_delete(a), 0);
  // The repeated mark also reports success; that it was ignored shows only in the log and in the
  // single deletion.
  EXPECT_EQ(world->mark_for_delete(a), 0);
  EXPECT_EQ(countOf(testterm::logText(), kMarkLine), linesBefore + 1);
  EXPECT_TRUE(journal.empty()) << "deleted before the update";
  EXPECT_TRUE(inWorld(a));

  world->update();
  EXPECT_EQ(journal, (Journal{"a deleted"}));
  EXPECT_TRUE(typesInWorld().empty());

  // The marks are used up: a second update deletes nothing again.
  world->update();
  EXPECT_EQ(journal, (Journal{"a deleted"}));
}

TEST_F(WorldManagerTest, MarkedObjectsAreDeletedInMarkingOrderAndTheRestStay) {
  Recorder *a = make("a");
  make("b");
  Recorder *c = make("c");
  // Marked against construction order on purpose: if deletion followed world order, "a" would go
  // first.
  world->mark_for_delete(c);
  world->mark_for_delete(a);
  world->update();
  EXPECT_EQ(journal, (Journal{"c deleted", "a deleted"}));
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"b"}));
}

TEST_F(WorldManagerTest, RemovedObjectLeavesTheWorldAliveAndIsStillDeletedWhenMarked) {
  Recorder *a = make("a");
  make("b");
  EXPECT_EQ(world->removeObject(a), 0);
  // An object no longer in the world cannot be removed again, and the call says so with -1.
  EXPECT_EQ(world->removeObject(a), -1);
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(journal.empty()) << "removeObject deleted the object";

  // Marked while outside the world: deleted without complaint.
  world->mark_for_delete(a);
  world->update();
  EXPECT_EQ(journal, (Journal{"a deleted"}));
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"b"}));
}

TEST_F(WorldManagerTest, ShutDownKeepsTheObjects) {
  make("a");
  world->shutDown();
  EXPECT_FALSE(world->isStarted());
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(journal.empty());
  // The manager is one instance for the whole process, so leaving it stopped would reach into
  // later tests.
  EXPECT_EQ(world->startUp(), 1);  // back as the other tests expect it
  EXPECT_TRUE(world->isStarted());
}

TEST_F(WorldManagerTest, UpdateMovesByTheVelocityStepsEveryFrame) {
  // Half a cell a frame gives vertical steps 0, 1, 0, 1, so y runs 5, 6, 6, 7 while x gains one
  // each frame.
  Recorder *walker = make("walker", Position(5, 5));
  walker->setXVelocity(1.0f);
  walker->setYVelocity(0.5f);
  // Starts at the left edge and walks off it: the steps 0, -1, 0, -1 take x to -2, as the world
  // does not hold objects to the screen.
  Recorder *drifter = make("drifter", Position(0, 10));
  drifter->setXVelocity(-0.5f);
  Recorder *faller = make("faller", Position(20, 0));
  faller->setYVelocity(1.0f);
  Recorder *still = make("still", Position(3, 3));

  std::vector<std::string> walked;
  std::vector<std::string> drifted;
  std::vector<std::string> fell;
  for (int frame = 0; frame < 4; ++frame) {
    world->update();
    walked.push_back(cell(walker->getPosition()));
    drifted.push_back(cell(drifter->getPosition()));
    fell.push_back(cell(faller->getPosition()));
  }
  // Both steps are taken every frame, even when the first is zero.
  EXPECT_EQ(walked, (std::vector<std::string>{"6,5", "7,6", "8,6", "9,7"}));
  EXPECT_EQ(drifted, (std::vector<std::string>{"0,10", "-1,10", "-1,10", "-2,10"}));
  EXPECT_EQ(fell, (std::vector<std::string>{"20,1", "20,2", "20,3", "20,4"}));
  EXPECT_EQ(cell(still->getPosition()), "3,3");
  // The four paths share no cell, so any line here would be a false collision.
  EXPECT_TRUE(journal.empty()) << "an empty cell gave a collision";
}

TEST_F(WorldManagerTest, UpdateMovesThroughMoveObjectSoBlockersStopIt) {
  Recorder *mover = make("mover", Position(5, 5));
  make("wall", Position(6, 5));
  mover->setXVelocity(1.0f);
  world->update();
  // The blocked step is lost: the mover stays where it was, and both sides have been told about
  // the cell it wanted.
  EXPECT_EQ(cell(mover->getPosition()), "5,5");
  EXPECT_EQ(journal,
            (Journal{"mover collision mover->wall@6,5", "wall collision mover->wall@6,5"}));

  // A diagonal step is one move to the combined cell, not two moves.
  journal.clear();
  mover->setYVelocity(1.0f);
  world->update();
  // Both steps are 1, so the target is 6,6. Taking x first would have run into the wall at 6,5 and
  // left lines in the journal.
  EXPECT_EQ(cell(mover->getPosition()), "6,6");
  EXPECT_TRUE(journal.empty());
}

TEST_F(WorldManagerTest, MarkedObjectStillMovesBeforeTheDeletionPass) {
  Recorder *mover = make("mover", Position(1, 1));
  make("wall", Position(2, 1));
  mover->setXVelocity(1.0f);
  world->mark_for_delete(mover);
  world->update();
  // Deletion comes last in the update, so the wall's handler can still read the name of the marked
  // mover.
  EXPECT_EQ(journal, (Journal{"mover collision mover->wall@2,1", "wall collision mover->wall@2,1",
                              "mover deleted"}));
  EXPECT_EQ(typesInWorld(), (std::vector<std::string>{"wall"}));
}

TEST_F(WorldManagerTest, BlockingMeetsBlockingOneEventEachMoverFirst) {
  Recorder *mover = make("mover", Position(2, 2));
  make("wall", Position(3, 2));
  make("bystander", Position(9, 9));
  // -1 means the move was refused. The events name the cell aimed at, not the one the mover stands
  // on.
  EXPECT_EQ(world->moveObject(mover, Position(3, 2)), -1);
  EXPECT_EQ(cell(mover->getPosition()), "2,2");
  EXPECT_EQ(journal,
            (Journal{"mover collision mover->wall@3,2", "wall collision mover->wall@3,2"}));
}

TEST_F(WorldManagerTest, TwoCollidersGiveFourCallsInWorldOrder) {
  Recorder *mover = make("mover", Position(0, 0));
  make("first", Position(4, 4));
  // Shares only the x coordinate with the target, so it must stay out of the journal.
  make("elsewhere", Position(4, 5));
  make("second", Position(4, 4));
  EXPECT_EQ(world->moveObject(mover, Position(4, 4)), -1);
  // The first blocker already decides the move, yet the second still gets its pair of events: the
  // search does not stop early.
  EXPECT_EQ(journal, (Journal{
                         "mover collision mover->first@4,4",
                         "first collision mover->first@4,4",
                         "mover collision mover->second@4,4",
                         "second collision mover->second@4,4",
                     }));
  EXPECT_EQ(cell(mover->getPosition()), "0,0");
}

TEST_F(WorldManagerTest, WhoArrivesDependsOnBothSolidnesses) {
  struct Case {
    const char *name;
    Solidness mover;
    std::vector<Solidness> others;  // all at the target cell, in world order
    int result;
    bool events;
  };
  // A move fails only if the mover and at least one object at the target are both BLOCKING,
  // whatever their order. INTANGIBLE on either side means no events and no obstacle; any other
  // pairing sends events, even when the move succeeds.
  const Case cases[] = {
      {"blocking onto blocking", BLOCKING, {BLOCKING}, -1, true},
      {"blocking onto passable", BLOCKING, {PASSABLE}, 0, true},
      {"passable onto blocking", PASSABLE, {BLOCKING}, 0, true},
      {"passable onto passable", PASSABLE, {PASSABLE}, 0, true},
      {"blocking onto passable then blocking", BLOCKING, {PASSABLE, BLOCKING}, -1, true},
      {"blocking onto blocking then passable", BLOCKING, {BLOCKING, PASSABLE}, -1, true},
      {"blocking onto intangible", BLOCKING, {INTANGIBLE}, 0, false},
      {"intangible onto blocking", INTANGIBLE, {BLOCKING}, 0, false},
      {"intangible onto passable", INTANGIBLE, {PASSABLE}, 0, false},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    // Clearing the world at the end of the previous row wrote deletion lines, which must not count
    // here.
    journal.clear();
    Recorder *mover = make("mover", Position(1, 1), row.mover);
    Journal expected;
    for (std::size_t i = 0; i < row.others.size(); ++i) {
      const std::string name = "other" + std::to_string(i);
      // Made in table order, which is also world order, so the expected lines can be built up
      // alongside.
      make(name, Position(2, 1), row.others[i]);
      if (row.events) {
        expected.push_back("mover collision mover->" + name + "@2,1");
        expected.push_back(name + " collision mover->" + name + "@2,1");
      }
    }
    EXPECT_EQ(world->moveObject(mover, Position(2, 1)), row.result);
    EXPECT_EQ(cell(mover->getPosition()), row.result == 0 ? "2,1" : "1,1");
    EXPECT_EQ(journal, expected);
    // Empties the target cell; objects left from this row would collide with the next row's mover.
    testterm::clearWorld();
  }
}

TEST_F(WorldManagerTest, SolidnessIsReadAfterTheHandlersRan) {
  Recorder *mover = make("mover", Position(0, 0));
  Recorder *door = make("door", Position(1, 0));
  // The door gives way when bumped into.
  door->react = [](Recorder &self, Event *event) {
    if (event->getType() == "__collision__") {
      self.setSolidness(PASSABLE);
    }
  };
  // The door was BLOCKING when the move began, which would give -1. The events go out first and
  // solidness is judged afterwards, so the move succeeds.
  EXPECT_EQ(world->moveObject(mover, Position(1, 0)), 0);
  EXPECT_EQ(cell(mover->getPosition()), "1,0");
}

TEST_F(WorldManagerTest, MovingOntoAnEmptyOrOwnCellIsNoCollision) {
  Recorder *mover = make("mover", Position(7, 7));
  // The mover itself stands on the target cell and must not count as an obstacle.
  EXPECT_EQ(world->moveObject(mover, Position(7, 7)), 0);
  // Off an 80 by 24 screen on both axes, and still allowed.
  EXPECT_EQ(world->moveObject(mover, Position(-5, 30)), 0);
  EXPECT_EQ(cell(mover->getPosition()), "-5,30");
  EXPECT_TRUE(journal.empty());
}

TEST_F(WorldManagerTest, IsCollisionFindsTheSolidOthersAtTheCellInWorldOrder) {
  Recorder *mover = make("mover", Position(5, 5), INTANGIBLE);
  Recorder *passable = make("passable", Position(5, 5), PASSABLE);
  make("ghost", Position(5, 5), INTANGIBLE);
  // This one and the next each match a single coordinate of 5,5, so a test of only one axis would
  // let them in.
  make("nextDoor", Position(5, 6));
  make("aboveRow", Position(6, 5));
  Recorder *blocking = make("blocking", Position(5, 5));

  // The mover's own solidness does not matter, and it never finds itself.
  const ObjectList found = world->isCollision(mover, Position(5, 5));
  ObjectListIterator it(&found);
  std::vector<Object *> walked;
  for (it.first(); !it.isDone(); it.next()) {
    walked.push_back(it.currentObject());
  }
  EXPECT_EQ(walked, (std::vector<Object *>{passable, blocking}));

  const ObjectList fromBlocking = world->isCollision(blocking, Position(5, 5));
  // Only "passable" is left: the mover and the ghost are intangible, and the asking object is
  // skipped.
  EXPECT_EQ(fromBlocking.getCount(), 1);
  EXPECT_TRUE(world->isCollision(mover, Position(0, 0)).isEmpty());
  EXPECT_TRUE(journal.empty()) << "isCollision sent events";
}

TEST_F(WorldManagerTest, PositionsIntersectOnlyWhenBothCoordinatesMatch) {
  struct Case {
    Position a;
    Position b;
    bool same;
  };
  const Case cases[] = {
      {Position(3, 4), Position(3, 4), true},     {Position(3, 4), Position(4, 3), false},
      {Position(3, 4), Position(3, 5), false},    {Position(3, 4), Position(2, 4), false},
      {Position(-1, -1), Position(-1, -1), true},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(cell(row.a) + " vs " + cell(row.b));
    EXPECT_EQ(world->positionsIntersect(row.a, row.b), row.same);
  }
}

TEST_F(WorldManagerTest, DrawGoesByAltitudeThenConstructionOrder) {
  // Sorted by layer: altitude 0 holds o2 and o4, 1 holds o5, 2 holds o1 and o3, 3 holds o6 and 4
  // holds o0. Within a layer the older object is drawn first.
  const int altitudes[] = {4, 2, 0, 2, 0, 1, 3};
  for (int i = 0; i < 7; ++i) {
    Recorder *recorder = make("o" + std::to_string(i));
    ASSERT_EQ(recorder->setAltitude(altitudes[i]), 0);
  }
  world->draw();
  EXPECT_EQ(journal,
            (Journal{"o2 draw", "o4 draw", "o5 draw", "o1 draw", "o3 draw", "o6 draw", "o0 draw"}));
}

TEST_F(WorldManagerTest, LaterDrawingsCoverEarlierOnes) {
  auto *high = new Recorder(&journal, "high", 'H');
  // Raised above the default altitude of 0, so it is drawn after "older" despite being built
  // before it.
  high->setAltitude(2);
  high->setPosition(Position(10, 3));
  auto *older = new Recorder(&journal, "older", 'O');
  older->setPosition(Position(10, 3));
  auto *newer = new Recorder(&journal, "newer", 'N');
  newer->setPosition(Position(11, 3));
  auto *newest = new Recorder(&journal, "newest", 'W');
  newest->setPosition(Position(11, 3));

  testterm::drawWorld();
  EXPECT_EQ(testterm::charAt(10, 3), 'H');  // the higher layer, though built first
  EXPECT_EQ(testterm::charAt(11, 3), 'W');  // the newer in the same layer
}

TEST_F(WorldManagerTest, SceneReplacedFromAKeyHandlerIsNotDrawnButItsSuccessorIs) {
  Recorder *title = make("title");
  title->react = [this](Recorder &self, Event *event) {
    if (event->getType() == "__keyboard__") {
      make("successor");
      // Marked rather than deleted, since the handler of this very object is still running.
      WorldManager::getInstance()->mark_for_delete(&self);
    }
  };
  make("bystander");

  EventKeyboard key;
  key.setKey('z');
  // Only the two objects present at the start get the key. The successor, built during delivery,
  // does not, as the journal below confirms.
  EXPECT_EQ(world->onEvent(&key), 2);
  world->update();
  world->draw();
  // The title is gone before the draw. The bystander joined before the successor, so it is drawn
  // first.
  EXPECT_EQ(journal, (Journal{"title __keyboard__", "bystander __keyboard__", "title deleted",
                              "bystander draw", "successor draw"}));
}

TEST_F(WorldManagerTest, FullWorldRefusesTheNextObjectWithoutHarm) {
  // Keeps the pointers, so that each object can be marked further down.
  std::vector<Object *> inside;
  for (int i = 0; i < OBJECT_LIST_CAPACITY; ++i) {
    inside.push_back(new Object);
  }
  ASSERT_EQ(world->getAllObjects().getCount(), 5000);

  // The 5001st lives outside the world: no events, no drawing.
  auto *outsider = new Recorder(&journal, "outsider", 'X');
  // On screen, so its glyph would be visible if it were drawn.
  outsider->setPosition(Position(0, 0));
  EXPECT_FALSE(inWorld(outsider));
  EXPECT_EQ(world->getAllObjects().getCount(), 5000);
  // Inserting by hand meets the same limit as the constructor did, and reports it.
  EXPECT_EQ(world->insertObject(outsider), -1);
  EventKeyboard key;
  EXPECT_EQ(world->onEvent(&key), 5000);
  testterm::drawWorld();
  EXPECT_TRUE(journal.empty());
  EXPECT_NE(testterm::charAt(0, 0), 'X');

  // With all 5000 marked, one more mark is logged but refused.
  for (Object *object : inside) {
    ASSERT_EQ(world->mark_for_delete(object), 0);
  }
  const int linesBefore = countOf(testterm::logText(), kMarkLine);
  // The list of marks is full as well. The log line is written before the refusal, so the log
  // alone does not prove that a mark was accepted.
  EXPECT_EQ(world->mark_for_delete(outsider), -1);
  EXPECT_EQ(countOf(testterm::logText(), kMarkLine), linesBefore + 1);

  world->update();
  EXPECT_TRUE(world->getAllObjects().isEmpty());
  EXPECT_TRUE(journal.empty()) << "the refused mark deleted the outsider";

  // There is room again.
  EXPECT_EQ(world->insertObject(outsider), 0);
  EXPECT_TRUE(inWorld(outsider));
  world->removeObject(outsider);
  // The world no longer holds this object, so clearing it would not free it; the test has to
  // delete it itself.
  delete outsider;
  EXPECT_EQ(journal, (Journal{"outsider deleted"}));
}

}  // namespace

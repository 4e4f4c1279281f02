#ifndef SCENETESTKIT_H
#define SCENETESTKIT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Dialogue.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GameManager.h"
#include "Keys.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "TestTerminal.h"
#include "WorldManager.h"

// What the scene tests share: arranged rolls, keys, the world's contents, an
// onlooker for the end-of-battle broadcast, and screens as pictures.
namespace scenetest {

// One roll the game is about to take: the remainder it will see.
struct Roll {
  int sides;
  int value;
};

// The first seed whose first rolls come out as listed (0 when none does).
inline unsigned seedForRolls(const std::vector<Roll> &rolls) {
  for (unsigned seed = 1; seed < 5000000; ++seed) {
    std::srand(seed);
    bool matches = true;
    for (const Roll &r : rolls) {
      if (std::rand() % r.sides != r.value) {
        matches = false;
        break;
      }
    }
    if (matches) {
      return seed;
    }
  }
  ADD_FAILURE() << "no seed gives these rolls";
  return 0;
}

// Seeds the generator so that the next rolls come out as listed.
inline void arrangeRolls(const std::vector<Roll> &rolls) { std::srand(seedForRolls(rolls)); }

// Seeds the generator and tells, after the test's steps, how many rolls they used.
class RollCounter {
 public:
  explicit RollCounter(unsigned first) : seed(first) { std::srand(first); }
  // Takes the next value; call once, after the steps.
  int used() const {
    const int next = std::rand();
    std::srand(seed);
    for (int i = 0; i < kLimit; ++i) {
      if (std::rand() == next) {
        return i;
      }
    }
    return -1;
  }

 private:
  static constexpr int kLimit = 50;
  unsigned seed;
};

// The two ways a test presses a key. keyToScene: straight to one scene's
// handler, nothing else sees it and no frame ends. keyToWorld: a frame of the
// game's own, the key to every object as the input manager sends it, then the
// world's update (deletions, successors in place).

inline int keyToScene(Object *scene, int key) {
  EventKeyboard event;
  event.setKey(key);
  return scene->eventHandler(&event);
}

// The first half of keyToWorld: the key to every object, the frame not yet
// ended, so a test can look at the world before the update.
inline void broadcastKey(int key) {
  EventKeyboard event;
  event.setKey(key);
  WorldManager::getInstance()->onEvent(&event);
}

// `times` frames, each with this one key.
inline void keyToWorld(int key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    broadcastKey(key);
    WorldManager::getInstance()->update();
  }
}

inline std::vector<Object *> worldObjects() {
  std::vector<Object *> objects;
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    objects.push_back(it.currentObject());
  }
  return objects;
}

// The objects of one class in the world, in construction order.
template <typename T>
std::vector<T *> objectsOf() {
  std::vector<T *> found;
  for (Object *object : worldObjects()) {
    if (T *match = dynamic_cast<T *>(object)) {
      found.push_back(match);
    }
  }
  return found;
}

inline bool inWorld(int id) {
  for (const Object *object : worldObjects()) {
    if (object->getId() == id) {
      return true;
    }
  }
  return false;
}

inline int countOfType(const std::string &type) {
  int count = 0;
  for (const Object *object : worldObjects()) {
    count += object->getType() == type ? 1 : 0;
  }
  return count;
}

// The start lines of the conversations in the world, in construction order.
inline std::vector<int> conversations() {
  std::vector<int> starts;
  for (Object *object : worldObjects()) {
    if (const Dialogue *dialogue = dynamic_cast<const Dialogue *>(object)) {
      starts.push_back(dialogue->getIndex());
    }
  }
  return starts;
}

// Everything but one object leaves the world (e.g. the party, without its
// opening conversation).
inline void keepOnly(Object *keep) {
  WorldManager *world = WorldManager::getInstance();
  for (Object *object : worldObjects()) {
    if (object != keep) {
      world->mark_for_delete(object);
    }
  }
  world->update();
}

// What an onlooker in the world saw of the end-of-battle broadcasts.
struct EndBattleLog {
  int count = 0;
  int xpSeen = -1;                     // the party's experience when the event came
  std::vector<int> conversationsSeen;  // and the conversations then in the world
};

class EndBattleProbe : public Object {
 public:
  EndBattleProbe(EndBattleLog *into, const Player *watched) : log(into), party(watched) {}
  int eventHandler(Event *event) override {
    if (event->getType() == END_BATTLE_EVENT) {
      ++log->count;
      log->xpSeen = party->getXP();
      log->conversationsSeen = conversations();
    }
    return 0;
  }

 private:
  EndBattleLog *log;
  const Player *party;
};

// The fixture of the scene tests: every test starts, and leaves, an empty
// world and a game that is not over.
class SceneTest : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    testterm::clearWorld();
    GameManager::getInstance()->setGameOver(false);
  }

  // A new party whose opening conversation has been read to its end.
  static Player *partyOnField() {
    Player *party = new Player;
    keyToWorld(NEXT_KEY, 7);
    EXPECT_EQ(party->getMode(), MODE_FIELD);
    EXPECT_TRUE(objectsOf<Dialogue>().empty());
    return party;
  }
};

// The fixture of the battle tests: a battle of class B against a new party,
// without its opening conversation, in battle mode; press sends a key to the
// battle alone.
template <typename B>
class BattleSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    party = new Player;
    keepOnly(party);
    party->setMode(MODE_BATTLE);
    battle = new B(party);
  }

  int press(int key) { return keyToScene(battle, key); }

  // The battle again from its start, against the same party as it is now.
  void restartBattle() {
    WorldManager::getInstance()->mark_for_delete(battle);
    WorldManager::getInstance()->update();
    battle = new B(party);
  }

  void killMembers(const std::vector<int> &members) {
    for (const int i : members) {
      party->setHP(i, 0);
    }
  }

  EndBattleProbe *watchEndBattle() { return new EndBattleProbe(&endLog, party); }

  Player *party = nullptr;
  B *battle = nullptr;
  EndBattleLog endLog;
};

// Everything of the party's record but the current hit and magic points,
// member by member, so a write that strays from those shows.
inline std::string partyRecord(const Player *party) {
  std::string record;
  for (int i = 0; i < PARTY_SIZE; ++i) {
    record += party->getName(i) + " " + party->getSpell(i) + " max HP " +
              std::to_string(party->getMaxHP(i)) + " max MP " + std::to_string(party->getMaxMP(i)) +
              " ATK " + std::to_string(party->getATK(i)) + " DEF " +
              std::to_string(party->getDEF(i)) + "\n";
  }
  return record + "level " + std::to_string(party->getLevel()) + " XP " +
         std::to_string(party->getXP()) + "/" + std::to_string(party->getXPNeeded()) + "\n";
}

inline std::string trimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Member by member, the last one included, the command box drawn is that of
// the member whose turn it is; `command` passes the turn on.
inline void expectEveryMembersCommandBox(const std::function<void()> &command) {
  struct Member {
    const char *name;
    const char *spell;
  };
  const Member members[] = {
      {"Brant", "Strike"}, {"Corin", "Rejuvenate"}, {"Maelis", "Eruption"}, {"Tamsin", "Heal"}};
  const std::string dashes(testterm::kColumns, '-');
  for (const Member &m : members) {
    SCOPED_TRACE(m.name);
    testterm::drawWorld();
    EXPECT_EQ(testterm::row(15), dashes);
    EXPECT_EQ(testterm::row(16).substr(0, 9), (m.name + std::string(8, ' ')).substr(0, 8) + "|");
    EXPECT_EQ(trimmed(testterm::row(19)), std::string("    ") + m.spell);
    EXPECT_EQ(testterm::row(23), dashes);
    command();
  }
}

// Rows of the back buffer, joined by newlines, trailing blanks dropped, so a
// mismatch prints as two pictures.
inline std::string screenRows(int from, int to) {
  std::string text;
  for (int y = from; y <= to; ++y) {
    text += trimmed(testterm::row(y)) + "\n";
  }
  return text;
}

inline std::string screen() { return screenRows(0, testterm::kRows - 1); }

// A text as a whole row: blanks to the last column.
inline std::string padded(const std::string &text) {
  return text + std::string(testterm::kColumns - text.size(), ' ');
}

inline std::string picture(const std::vector<std::string> &rows) {
  std::string text;
  for (const std::string &line : rows) {
    text += trimmed(line) + "\n";
  }
  return text;
}

}  // namespace scenetest

#endif

// Writes the fuzzer's seed corpus: long games played by a simple player that
// reads the state of the world after every frame and chooses the next key,
// each recorded as the fuzzer's input (its seed, then a byte per key).
//
//   wildjog_fuzz_seeds DIR
//
// The games: to the ending at level 4; to level 6 in the field, then the
// ending; the boss beaten as the victory that makes level 6 (its remark and
// the closing lines together); the party wiped by the boss, then a new game;
// the party wiped in a battle; every other key in every scene.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "Dialogue.h"
#include "GameDriver.h"
#include "Lose.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "Position.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

using namespace gamedriver;

constexpr int kGoalX = 74;
constexpr int kGoalY = 14;
constexpr int kWanderWidth = 8;  // the walker paces columns 0 to 8, far from the goal
constexpr std::size_t kMostKeys = 20000;

template <typename T>
std::vector<T *> inWorld() {
  std::vector<T *> found;
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    if (T *match = dynamic_cast<T *>(it.currentObject())) {
      found.push_back(match);
    }
  }
  return found;
}

template <typename T>
T *one() {
  const std::vector<T *> found = inWorld<T>();
  return found.empty() ? nullptr : found[0];
}

[[noreturn]] void fail(const std::string &game, const std::string &why) {
  std::fprintf(stderr, "seed corpus: the game \"%s\" went wrong: %s\n", game.c_str(), why.c_str());
  std::exit(1);
}

// One game: its seed and every key, as the fuzzer reads them.
class Recorder {
 public:
  Recorder(std::string name, std::uint32_t seed) : name(std::move(name)) {
    for (std::size_t i = 0; i < kSeedBytes; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
    }
    newGame(seed);
  }

  void press(std::uint8_t byte) {
    if (over) {
      fail(name, "a key after the game was over");
    }
    if (bytes.size() > kMostKeys) {
      fail(name, "it never ends");
    }
    bytes.push_back(byte);
    over = !frame(byte);
    maxConversations = std::max(maxConversations, inWorld<Dialogue>().size());
  }

  void save(const std::string &dir) const {
    endGame();
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      fail(name, "cannot write " + dir + "/" + name);
    }
    std::printf("%-26s %6zu keys\n", name.c_str(), bytes.size() - kSeedBytes);
  }

  const std::string name;
  std::size_t maxConversations = 0;

 private:
  std::vector<std::uint8_t> bytes;
  bool over = false;
};

// How the player fights: to win (each member casts when it has the MP, else
// attacks), to run, or with plain attacks only, which loses at level 1.
enum class Tactics { Win, Run, AttackOnly };

int victories(const Player *party) {
  return (1 << (party->getLevel() - 1)) - 1 + party->getXP() / 10;
}

void choose(Recorder &r, int selection, int wanted) {
  for (; selection < wanted; ++selection) {
    r.press(kDown);
  }
  for (; selection > wanted; --selection) {
    r.press(kUp);
  }
  r.press(kZ);
}

// One command of the member whose turn it is.
void command(Recorder &r, Tactics tactics) {
  const Player *party = one<Player>();
  if (const Battle *battle = one<Battle>()) {
    const int mp = party->getMP(battle->getTurn());
    const int wanted = tactics == Tactics::Run          ? 2
                       : tactics == Tactics::AttackOnly ? 0
                       : mp >= 10                       ? 1
                                                        : 0;
    choose(r, battle->getSelection(), wanted);
  } else if (const BossBattle *boss = one<BossBattle>()) {
    choose(r, boss->getSelection(), party->getMP(boss->getTurn()) >= 10 ? 1 : 0);
  }
}

// Plays whatever runs, battles and conversations, until the field (or
// another screen) is back.
void settle(Recorder &r, Tactics tactics) {
  while (one<Player>() != nullptr && one<Player>()->getMode() != MODE_FIELD) {
    if (!inWorld<Dialogue>().empty()) {
      r.press(kX);
    } else {
      command(r, tactics);
    }
  }
}

void startParty(Recorder &r) {
  r.press(kZ);
  settle(r, Tactics::Win);
}

// Paces the field near the start, winning every battle, until `count` victories.
void winBattles(Recorder &r, int count) {
  bool right = true;
  while (victories(one<Player>()) < count) {
    const int x = one<Player>()->getPosition().getX();
    right = x <= 0 ? true : x >= kWanderWidth ? false : right;
    r.press(right ? kRight : kLeft);
    settle(r, Tactics::Win);
    if (one<Player>() == nullptr) {
      fail(r.name, "the party fell");
    }
  }
}

// To the goal, fighting on the way by the tactics given, and through the
// rival's speech to the boss.
void walkToTheBoss(Recorder &r, Tactics onTheWay) {
  while (one<BossBattle>() == nullptr) {
    const Player *party = one<Player>();
    if (party == nullptr) {
      fail(r.name, "the party fell on the way");
    }
    const Position at = party->getPosition();
    if (!inWorld<Dialogue>().empty()) {
      r.press(kX);  // the rival's speech
      continue;
    }
    r.press(at.getY() > kGoalY   ? kUp
            : at.getY() < kGoalY ? kDown
            : at.getX() < kGoalX ? kRight
                                 : kLeft);
    if (one<Battle>() != nullptr || (one<Player>() != nullptr && one<Dialogue>() != nullptr &&
                                     one<Dialogue>()->getIndex() < 30)) {
      settle(r, onTheWay);
    }
  }
}

void fightTheBoss(Recorder &r) {
  while (one<BossBattle>() != nullptr) {
    command(r, Tactics::Win);
  }
}

// Keys that leave a battle going, to start: the target both ways, the Run
// row (refused by the boss), the spell row (refused without the MP).
void pokeTheBattle(Recorder &r) {
  r.press(kLeft);
  r.press(kRight);
  r.press(kLeft);
  r.press(kUp);
  if (one<BossBattle>() != nullptr) {
    r.press(kZ);
  }
  r.press(kDown);
  r.press(kDown);
  r.press(kZ);
}

// Arrows, and 'z' where it does nothing.
void pokeArrows(Recorder &r, bool z) {
  for (const std::uint8_t key : {kUp, kDown, kLeft, kRight}) {
    r.press(key);
  }
  if (z) {
    r.press(kZ);
  }
}

void readToTheEnd(Recorder &r) {
  while (!inWorld<Dialogue>().empty()) {
    r.press(kX);
  }
  if (one<TitleScreen>() == nullptr) {
    fail(r.name, "no title screen after the ending");
  }
}

void everyOtherKey(Recorder &r) {
  for (int byte = 240; byte < 255; ++byte) {
    r.press(static_cast<std::uint8_t>(byte));
  }
}

using Game = std::function<void(Recorder &)>;

struct Seed {
  const char *name;
  std::uint32_t seed;
  Game play;
};

const Seed kSeeds[] = {
    {"ending-at-level-4", 1,
     [](Recorder &r) {
       startParty(r);
       winBattles(r, 7);
       walkToTheBoss(r, Tactics::Run);
       pokeTheBattle(r);
       fightTheBoss(r);
       readToTheEnd(r);
       r.press(kQuit);
     }},
    {"level-6-then-ending", 2,
     [](Recorder &r) {
       startParty(r);
       winBattles(r, 31);
       walkToTheBoss(r, Tactics::Run);
       fightTheBoss(r);
       readToTheEnd(r);
     }},
    {"boss-brings-level-6", 3,
     [](Recorder &r) {
       startParty(r);
       winBattles(r, 30);
       walkToTheBoss(r, Tactics::Run);
       fightTheBoss(r);
       if (r.maxConversations < 2) {
         fail(r.name, "the remark and the closing lines did not run together");
       }
       readToTheEnd(r);
     }},
    {"wiped-by-the-boss", 4,
     [](Recorder &r) {
       startParty(r);
       walkToTheBoss(r, Tactics::Run);
       pokeTheBattle(r);
       fightTheBoss(r);
       if (one<Lose>() == nullptr) {
         fail(r.name, "the boss did not win");
       }
       pokeArrows(r, true);
       r.press(kX);  // the title page
       r.press(kX);  // the instructions
       r.press(kX);  // and back
       startParty(r);
       r.press(kRight);
       r.press(kQuit);
     }},
    {"wiped-in-a-battle", 5,
     [](Recorder &r) {
       startParty(r);
       while (one<Battle>() == nullptr) {
         r.press(inWorld<Dialogue>().empty() ? kRight : kX);
       }
       pokeTheBattle(r);
       while (one<Lose>() == nullptr) {
         settle(r, Tactics::AttackOnly);
         if (one<Lose>() == nullptr) {
           r.press(kRight);
         }
       }
       everyOtherKey(r);
       r.press(kQuit);
     }},
    {"every-other-key", 6,
     [](Recorder &r) {
       everyOtherKey(r);
       pokeArrows(r, false);
       r.press(kX);
       everyOtherKey(r);
       pokeArrows(r, false);
       r.press(kX);
       r.press(kZ);
       everyOtherKey(r);
       pokeArrows(r, true);
       settle(r, Tactics::Win);
       everyOtherKey(r);
       for (const std::uint8_t step : {kDown, kUp}) {
         r.press(step);
         settle(r, Tactics::Win);
       }
       while (one<Battle>() == nullptr && inWorld<Dialogue>().empty()) {
         r.press(kRight);
       }
       while (!inWorld<Dialogue>().empty()) {
         everyOtherKey(r);
         r.press(kX);
       }
       everyOtherKey(r);
       settle(r, Tactics::Win);
       everyOtherKey(r);
       r.press(kQuit);
     }},
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  start();
  for (const Seed &seed : kSeeds) {
    Recorder r(seed.name, seed.seed);
    seed.play(r);
    r.save(dir);
  }
  return 0;
}

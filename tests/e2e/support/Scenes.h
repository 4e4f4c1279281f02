#ifndef SCENES_H
#define SCENES_H

#include <string>

#include "GameTerminal.h"

// What a player reads off the screen: which scene is up and, in a battle,
// the state of the fight.
namespace e2e {

enum class Scene {
  Unknown,
  TitlePage,
  Instructions,
  Dialogue,
  Field,
  Battle,
  BossBattle,
  GameOver
};
const char *sceneName(Scene scene);
Scene sceneOf(const Screen &screen);

struct Member {
  std::string name;
  int hp = 0;
  int maxHP = 0;
  int mp = 0;
  int maxMP = 0;
};

struct BattleView {
  bool valid = false;                     // every field below was read
  std::string message;                    // row 1, trailing blanks dropped
  int turn = -1;                          // index of the member named in the command box
  std::string spell;                      // the command box's spell row
  int selection = -1;                     // the row of " ->": 0 Attack, 1 spell, 2 Run
  bool monsterAlive[2] = {false, false};  // pictures shown (boss: [0] only)
  int target = -1;                        // the marker's monster, -1 if none
  Member members[4];
};
BattleView readBattle(const Screen &screen);

struct FieldView {
  bool valid = false;
  int level = 0;
  int xp = 0;
  int xpNeeded = 0;
  int x = -1;  // the "@", -1 if not on screen
  int y = -1;
};
FieldView readField(const Screen &screen);

// The line a conversation shows (row 18), trailing blanks dropped.
std::string dialogueLine(const Screen &screen);

}  // namespace e2e

#endif

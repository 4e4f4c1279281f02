#ifndef BATTLE_H
#define BATTLE_H

#include <cstddef>
#include <string>

#include "Balance.h"
#include "Object.h"
#include "RNG.h"

class EventKeyboard;
class Player;

// A random encounter: the party against two Slailangles, turn by turn.
class Battle : public Object {
 public:
  explicit Battle(Player *party);  // reseeds the generator with BATTLE_SEED

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *e);
  void changeTarget(int direction);
  void castSpell();  // the member's spell, paid for; the turn is the caller's to pass
  void nextTurn();   // the monsters' actions on the way, and the game over on a wipe

  // Pieces of the battle screen that the boss battle draws too, relative to origin.
  static void drawMessageLine(Position origin, const std::string &message);
  static void drawCommandBox(Position origin, const Player *party, int member, int selection);
  static void drawPartyStatus(Position origin, const Player *party);
  // A picture drawn as written, blanks included, its first row at `top`.
  static void drawPicture(Position origin, int column, int top, const char *const rows[],
                          std::size_t rowCount);

  // the state of the fight, for the screen's tests and the rules' tests
  std::string getMessage() const;
  int getMonsterHP(int monster) const;
  void setMonsterHP(int monster, int value);
  int getSelection() const;
  int getTurn() const;
  int getTarget() const;

 private:
  void commandAttack();
  void strike(int member);
  void eruption(int member);
  void afterMonstersHit();  // the target follows the living; both dead is a victory
  void win();
  void endBattle();
  bool monsterAlive(int monster) const;

  std::string message;           // the message line
  int monsterHP[MONSTER_COUNT];  // dead at 0 or below; never clamped
  int monsterATK[MONSTER_COUNT];
  int monsterDEF[MONSTER_COUNT];
  int selection = 0;  // 0 Attack, 1 spell, 2 Run
  int turn = 0;       // 0 to 3 members, 4 and 5 the monsters
  int target = 0;     // the monster Attack and Strike hit
  Player *player;     // the party, not owned
  RNG rng;
};

#endif

#ifndef BOSSBATTLE_H
#define BOSSBATTLE_H

#include <string>

#include "Object.h"
#include "RNG.h"

class EventKeyboard;
class Player;

// The final fight, against the Creature of Darkness; it cannot be run from.
class BossBattle : public Object {
 public:
  explicit BossBattle(Player *party);  // reseeds the generator with BATTLE_SEED

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *e);
  void castSpell();  // the member's spell, paid for; the turn is the caller's to pass
  void nextTurn();   // the boss's action on the way, and the game over on a wipe

  // the state of the fight, for the screen's tests and the rules' tests
  std::string getMessage() const;
  int getBossHP() const;
  void setBossHP(int value);
  int getSelection() const;
  int getTurn() const;
  int getTarget() const;

 private:
  void commandAttack();
  void strike(int member);
  void hitBoss(int damage);  // the phase test and the victory test follow every hit
  void win();

  std::string message;  // the message line
  int monsterHP[1];     // the boss; dead at 0 or below
  int monsterATK[1];
  int monsterDEF[1];
  int selection = 0;  // 0 Attack, 1 spell, 2 Run
  int turn = 0;       // 0 to 3 members, 4 the boss
  int target = 0;     // always 0
  Player *player;     // the party, not owned
  RNG rng;
};

#endif

#ifndef MODEL_H
#define MODEL_H

#include <string>

#include "GameTerminal.h"
#include "Play.h"
#include "Scenes.h"

// The rules of the party and its battles, written out again from the game's
// design, to tell what the screen must show after every key. Every battle
// seeds the process-wide generator with 10, so the test process, drawing from
// the same generator, rolls exactly what the game rolls.
namespace e2e {

struct PartyModel {
  int hp[4], maxHP[4], mp[4], maxMP[4], atk[4], def[4];
  int level = 1;
  int xp = 0;
  int xpNeeded = 10;

  PartyModel();  // a new game's party
  void setHP(int i, int value);
  void setMP(int i, int value);
  bool anyAlive() const;
  void xpGain(int amount);
};

class BattleModel {
 public:
  enum class End { None, Victory, Ran, Wipe };

  BattleModel(PartyModel *party, bool boss);  // seeds the generator, as a battle does
  void key(const std::string &key);           // "Up", "Down", "Left", "Right", "z" or any other

  End end() const { return end_; }
  // The screen's view of this state, to compare with what the game drew.
  ::testing::AssertionResult matches(const BattleView &view, const Screen &screen) const;

 private:
  void attackCommand();
  void spellCommand();
  void hitMonster(int monster, int damage, const std::string &message);
  void victoryTest();
  void changeTarget(int direction);
  void nextTurn();
  void monsterAction(int k);
  bool monsterAlive(int k) const { return monsterHP_[k] > 0; }
  int monsters() const { return boss_ ? 1 : 2; }

  PartyModel *party_;
  bool boss_;
  std::string message_;
  int monsterHP_[2];
  int selection_ = 0;
  int turn_ = 0;
  int target_ = 0;
  End end_ = End::None;
};

// Plays a battle as `fight` does and checks the screen against the model
// after every key. The party model follows the battle.
::testing::AssertionResult fightChecked(GameTerminal &game, const Policy &policy, PartyModel *party,
                                        Scene *after, int maxCommands = 2000);
// The same, for a battle whose model has followed it from its start.
::testing::AssertionResult fightChecked(GameTerminal &game, const Policy &policy,
                                        BattleModel &model, Scene *after, int maxCommands = 2000);

// The encounter roll of one step on the field, from the same generator.
bool encounterRoll();
// The roll that many draws ahead (1: the next one), without drawing it.
int peekRoll(int ahead);

}  // namespace e2e

#endif

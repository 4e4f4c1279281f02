#ifndef PLAYER_H
#define PLAYER_H

#include <string>
#include <vector>

#include "Balance.h"
#include "Object.h"
#include "RNG.h"

class Dialogue;
class EventKeyboard;

// The party's modes: what the arrow keys do and whether the field is drawn.
constexpr int MODE_FIELD = 0;     // arrows walk; the field is drawn
constexpr int MODE_BATTLE = 1;    // a battle has the screen
constexpr int MODE_DIALOGUE = 2;  // a conversation has the screen

// The party of four, the "@" that walks the field, and the story's progress.
// Conversations and battles hold a non-owning pointer to it; its conversations
// end with it (see ~Player).
class Player : public Object {
 public:
  Player();  // starting values, then the opening conversation
  // Ends every conversation of this party still running: each is detached and
  // marked for deletion, so the same deletion pass removes it.
  ~Player() override;

  int eventHandler(Event *event) override;  // KEYBOARD_EVENT and END_BATTLE_EVENT
  void draw() override;                     // the field, in MODE_FIELD only

  // MODE_FIELD, MODE_BATTLE or MODE_DIALOGUE
  int getMode() const;
  void setMode(int newMode);

  // the party, by member index 0 to 3
  int getHP(int i) const;
  void setHP(int i, int value);  // kept within 0 to maxHP; below 1 becomes 0
  int getMP(int i) const;
  void setMP(int i, int value);  // kept within 0 to maxMP
  int getMaxHP(int i) const;
  void setMaxHP(int i, int value);
  int getMaxMP(int i) const;
  void setMaxMP(int i, int value);
  int getATK(int i) const;
  void setATK(int i, int value);
  int getDEF(int i) const;
  void setDEF(int i, int value);
  std::string getSpell(int i) const;
  void setSpell(int i, std::string s);
  std::string getName(int i) const;
  void setName(int i, std::string s);
  bool hasLivingMember() const;  // someone above 0 HP

  // progress
  int getEncounters() const;
  void setEncounters(int n);
  int getLevel() const;
  int getXP() const;
  int getXPNeeded() const;
  void xpGain(int amount);  // one level-up at most per gain
  void levelUp();

  // the walker
  void move(int dx, int dy);  // one step and, off the goal, one encounter roll
  void kbd(EventKeyboard *e);

  // the party's running conversations (registered by Dialogue)
  void addDialogue(Dialogue *dialogue);     // every one, however many run
  void removeDialogue(Dialogue *dialogue);  // no change when it is not listed
  int getDialogueCount() const;

 private:
  void endBattle();  // END_BATTLE_EVENT: back to the field, the conversation after it, the count

  int hp[PARTY_SIZE];                 // current hit points
  int maxHP[PARTY_SIZE];              // maximum hit points
  int mp[PARTY_SIZE];                 // current magic points
  int maxMP[PARTY_SIZE];              // maximum magic points
  int atk[PARTY_SIZE];                // attack
  int def[PARTY_SIZE];                // defence
  std::string spell[PARTY_SIZE];      // each member's one spell
  int xp;                             // experience toward the next level, one pool for the party
  int xpNeeded;                       // experience at which the next level is reached
  int level;                          // the party's level
  std::string name[PARTY_SIZE];       // member names
  int mode;                           // MODE_FIELD, MODE_BATTLE or MODE_DIALOGUE
  int encounters;                     // battles ended so far, won or run from
  RNG rng;                            // the encounter rolls
  std::vector<Dialogue *> dialogues;  // running conversations, not owned
};

#endif

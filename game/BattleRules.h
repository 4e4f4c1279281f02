#ifndef BATTLERULES_H
#define BATTLERULES_H

#include <string>

#include "Balance.h"

class Event;
class EventKeyboard;
class Player;
class RNG;

// The command rows, top to bottom.
constexpr int ROW_ATTACK = 0;
constexpr int ROW_SPELL = 1;
constexpr int ROW_RUN = 2;

// Turns 0 to 3 are the members'; the monsters' follow, the first at this one.
constexpr int LAST_MEMBER_TURN = PARTY_SIZE - 1;
constexpr int FIRST_MONSTER_TURN = PARTY_SIZE;

// The rules the random battle and the boss battle share, as functions of the
// values they need that answer what happened. They change the party's
// numbers and nothing else: the battles keep their own state, and only they
// make scenes, mark them for deletion and announce the end of a fight. A class
// of static functions rather than a base: the boss battle is no Battle.
class BattleRules {
 public:
  // What a battle's 'z' does with the command row chosen.
  enum Command {
    COMMAND_NONE,     // another key
    COMMAND_ATTACK,   // the Attack row
    COMMAND_SPELL,    // the spell row, with the MP for it
    COMMAND_REFUSED,  // the spell row without: NOT_ENOUGH_MP, and the turn stays
    COMMAND_RUN,      // the Run row
  };
  static constexpr const char *NOT_ENOUGH_MP = "Not Enough MP";

  // The spell a member has cast on the party, or the one left for the battle.
  struct Cast {
    std::string message;  // the message line after it
    std::string spell;    // a paid spell that is the battle's to cast on its monsters, else empty
  };

  // From one member's turn to the next, the monsters' actions on the way.
  struct Turn {
    int turn;             // the member whose turn it is now
    std::string message;  // the message line after the monsters' hits
    bool partyWiped;      // a hit felled the last member standing
  };

  // The keyboard event, or null for any other: a battle answers 1 for it.
  static EventKeyboard *keyboardEvent(Event *event);

  // The selection after the key: KEYCODE_UP or KEYCODE_DOWN moves it round
  // the three rows; any other key leaves it.
  static int rowAfterKey(int selection, int key);
  // What the key does on this row for the member whose turn it is.
  static Command command(int key, int selection, const Player *party, int member);

  static int roll(RNG &rng, int sides);  // 0 to sides - 1
  // A member's Attack: ATK plus a roll less the defence, never below 0.
  static int attackDamage(RNG &rng, const Player *party, int member, int defence);
  // Strike's and Eruption's: SPELL_ATK_FACTOR times ATK plus a roll, past any defence.
  static int spellDamage(RNG &rng, const Player *party, int member);

  // Pays for the member's spell and casts it if it works on the party
  // (Rejuvenate, Heal); a member without the MP casts nothing. `message` is
  // the line before it.
  static Cast castOnParty(Player *party, int member, const std::string &message);

  // After `turn`: the next living member's turn, each living monster's action
  // on the way (monsterATK in turn order) hitting the party. `message` is the
  // line before them.
  static Turn passTurn(RNG &rng, Player *party, int turn, const int *monsterHP,
                       const int *monsterATK, int monsterCount, const std::string &message);

  // Every opponent is down: the battle is won.
  static bool beaten(const int *monsterHP, int monsterCount);

  // The next turn someone takes after `turn`: a member's (the dead are skipped
  // while anyone stands) or a living monster's.
  static int nextActor(int turn, const Player *party, const int *monsterHP, int monsterCount);

 private:
  // One monster's action: a member picked at random is hit, unless already
  // dead (then the action is lost and the message stays).
  static std::string monsterAction(RNG &rng, Player *party, int attack, const std::string &message);
};

#endif

#ifndef BATTLERULES_H
#define BATTLERULES_H

#include <string>

#include "Event.h"
#include "EventKeyboard.h"
#include "Keys.h"
#include "Player.h"

class Object;
class RNG;

// What every battle charges, grants and rolls with.
constexpr unsigned BATTLE_SEED = 10;  // each battle starts the same run of rolls
constexpr int SPELL_COST = 10;        // MP, whatever the spell
constexpr int VICTORY_XP = 10;        // for the party, once per won battle
constexpr int HEAL_HP = 10;           // to every member, the dead included
constexpr int REJUVENATE_MP = 10;     // to every member but the caster
constexpr int DAMAGE_ROLL = 5;        // a hit adds a roll of 0 to 4
constexpr int VICTIM_ROLL = 4;        // a monster picks one of the four members

// The command rows, top to bottom.
constexpr int ROW_ATTACK = 0;
constexpr int ROW_SPELL = 1;
constexpr int ROW_RUN = 2;

// Turns 0 to 3 are the members'; the monsters' follow, the first at this one.
constexpr int LAST_MEMBER_TURN = PARTY_SIZE - 1;
constexpr int FIRST_MONSTER_TURN = PARTY_SIZE;

// The rules the random battle and the boss battle share. A class of static
// functions of its own rather than more static members of Battle: the boss
// battle is no Battle, and each battle keeps the state it plays them on.
class BattleRules {
 public:
  // A battle's eventHandler: keyboard events go to its kbd and answer 1, every
  // other event 0.
  template <class Scene>
  static int passKeys(Scene *battle, Event *event) {
    if (event->getType() != KEYBOARD_EVENT) {
      return 0;
    }
    battle->kbd(static_cast<EventKeyboard *>(event));
    return 1;
  }

  // The spell row: refused without the MP, with the turn staying; else the
  // battle's castSpell, then its next turn.
  template <class Scene>
  static void spellCommand(Scene *battle, const Player *party, int member, std::string &message) {
    if (spellRefused(party, member, message)) {
      return;
    }
    battle->castSpell();
    battle->nextTurn();
  }

  static int roll(RNG &rng, int sides);  // 0 to sides - 1

  // The selection after KEYCODE_UP or KEYCODE_DOWN, round the three rows; any
  // other key leaves it.
  static int rowAfterKey(int selection, int key);

  // A member's Attack: ATK plus a roll less the defence, never below 0.
  static int attackDamage(RNG &rng, const Player *party, int member, int defence);
  // Strike's and Eruption's: twice ATK plus a roll, past any defence.
  static int spellDamage(RNG &rng, const Player *party, int member);

  // Pays for the member's spell and casts it if it works on the party
  // (Rejuvenate, Heal). Returns the name of a paid spell that is the battle's
  // to cast on its monsters, else the empty string.
  static std::string castOnParty(Player *party, int member, std::string &message);

  // A monster's action: a member picked at random is hit, unless already dead
  // (then the action is lost and the message stays). On a party wipe the
  // game-over scene follows, and the battle and the party are marked for deletion.
  static void monsterAction(RNG &rng, Object *battle, Player *party, int attack,
                            std::string &message);

  // The next turn someone takes after `turn`: a member's (the dead are skipped
  // while anyone stands) or a living monster's.
  static int nextActor(int turn, const Player *party, const int *monsterHP, int monsterCount);

  // The end-of-battle event, to every object in the world.
  static void broadcastEnd();

 private:
  // True, with "Not Enough MP" on the message line, when the member cannot pay for a spell.
  static bool spellRefused(const Player *party, int member, std::string &message);
};

#endif

/*
 * Turns a key into a command, works out damage and spells, and runs the monsters' actions between
 * two members' turns. A battle passes its own state in and applies what comes back, while the
 * party's HP and MP are changed here directly. After a member has acted, passTurn alternates
 * nextActor and monsterAction until a member is due. Rolls come from the caller's generator, so
 * adding or reordering one shifts the results of those after it.
 */
#include "BattleRules.h"

#include <algorithm>

#include "Event.h"
#include "EventKeyboard.h"
#include "Keys.h"
#include "Player.h"
#include "RNG.h"

EventKeyboard *BattleRules::keyboardEvent(Event *event) {
  return event->getType() == KEYBOARD_EVENT ? static_cast<EventKeyboard *>(event) : nullptr;
}

int BattleRules::rowAfterKey(int selection, int key) {
  if (key == KEYCODE_UP) {
    // Up from row 0 would give -1, so it wraps to row 2.
    return selection - 1 < ROW_ATTACK ? ROW_RUN : selection - 1;
  }
  if (key == KEYCODE_DOWN) {
    return selection + 1 > ROW_RUN ? ROW_ATTACK : selection + 1;
  }
  return selection;
}

BattleRules::Command BattleRules::command(int key, int selection, const Player *party, int member) {
  if (key != CHOOSE_KEY) {
    return COMMAND_NONE;
  }
  switch (selection) {
    case ROW_ATTACK:
      return COMMAND_ATTACK;
    case ROW_SPELL:
      return party->getMP(member) >= SPELL_COST ? COMMAND_SPELL : COMMAND_REFUSED;
    case ROW_RUN:
      return COMMAND_RUN;
    default:
      return COMMAND_NONE;
  }
}

// The range holds for a positive number of sides and a generator result that is not negative.
int BattleRules::roll(RNG &rng, int sides) { return rng.roll() % sides; }

int BattleRules::attackDamage(RNG &rng, const Player *party, int member, int defence) {
  // With ATK 20, a roll of 4 and defence 7 this is 17; with ATK 5 and defence 20 the sum is
  // negative and becomes 0.
  return std::max(0, party->getATK(member) + roll(rng, DAMAGE_ROLL) - defence);
}

int BattleRules::spellDamage(RNG &rng, const Player *party, int member) {
  return SPELL_ATK_FACTOR * party->getATK(member) + roll(rng, DAMAGE_ROLL);
}

BattleRules::Cast BattleRules::castOnParty(Player *party, int member, const std::string &message) {
  const std::string spell = party->getSpell(member);
  if (party->getMP(member) < SPELL_COST) {
    return {message, ""};
  }
  // Paid before the spell is told apart, so an unknown spell still costs it.
  party->setMP(member, party->getMP(member) - SPELL_COST);
  if (spell == "Rejuvenate") {
    for (int i = 0; i < PARTY_SIZE; ++i) {
      if (i != member) {
        party->setMP(i, party->getMP(i) + REJUVENATE_MP);
      }
    }
    return {"Corin restored the party's MP!", ""};
  }
  if (spell == "Heal") {
    for (int i = 0; i < PARTY_SIZE; ++i) {
      party->setHP(i, party->getHP(i) + HEAL_HP);
    }
    return {"Tamsin healed the party!", ""};
  }
  // Strike, Eruption and unknown names get here with the MP already spent; the caller acts on the
  // returned name.
  return {message, spell};
}

std::string BattleRules::monsterAction(RNG &rng, Player *party, int attack,
                                       const std::string &message) {
  // The victim is rolled before the damage, and a dead victim ends the action after this single
  // roll.
  const int victim = roll(rng, VICTIM_ROLL);
  if (party->getHP(victim) <= 0) {
    return message;
  }
  const int damage = std::max(0, attack + roll(rng, DAMAGE_ROLL) - party->getDEF(victim));
  party->setHP(victim, party->getHP(victim) - damage);
  return party->getName(victim) + " was hit for " + std::to_string(damage) + " damage";
}

BattleRules::Turn BattleRules::passTurn(RNG &rng, Player *party, int turn, const int *monsterHP,
                                        const int *monsterATK, int monsterCount,
                                        const std::string &message) {
  Turn next{turn, message, false};
  for (;;) {
    next.turn = nextActor(next.turn, party, monsterHP, monsterCount);
    if (next.turn <= LAST_MEMBER_TURN) {
      return next;
    }
    // Taken before the hit, so a party already down is not reported as wiped again; once set, the
    // flag survives later monsters' actions.
    const bool standing = party->hasLivingMember();
    next.message =
        monsterAction(rng, party, monsterATK[next.turn - FIRST_MONSTER_TURN], next.message);
    next.partyWiped = next.partyWiped || (standing && !party->hasLivingMember());
  }
}

bool BattleRules::beaten(const int *monsterHP, int monsterCount) {
  return std::all_of(monsterHP, monsterHP + monsterCount, [](int hp) { return hp <= 0; });
}

int BattleRules::nextActor(int turn, const Player *party, const int *monsterHP, int monsterCount) {
  const int lastTurn = FIRST_MONSTER_TURN + monsterCount - 1;
  for (;;) {
    // With two monsters the last turn is 5, so 5 is followed by 0. The starting turn is tried
    // last, which lets a sole survivor act again.
    turn = turn + 1 > lastTurn ? 0 : turn + 1;
    if (turn <= LAST_MEMBER_TURN) {
      // With the whole party down nobody is skipped, so this always ends.
      if (party->getHP(turn) > 0 || !party->hasLivingMember()) {
        return turn;
      }
    } else if (monsterHP[turn - FIRST_MONSTER_TURN] > 0) {
      return turn;
    }
  }
}

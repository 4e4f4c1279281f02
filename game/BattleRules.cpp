#include "BattleRules.h"

#include <algorithm>

#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "Lose.h"
#include "RNG.h"
#include "WorldManager.h"

int BattleRules::roll(RNG &rng, int sides) { return rng.roll() % sides; }

int BattleRules::rowAfterKey(int selection, int key) {
  if (key == KEYCODE_UP) {
    return selection - 1 < ROW_ATTACK ? ROW_RUN : selection - 1;
  }
  if (key == KEYCODE_DOWN) {
    return selection + 1 > ROW_RUN ? ROW_ATTACK : selection + 1;
  }
  return selection;
}

int BattleRules::attackDamage(RNG &rng, const Player *party, int member, int defence) {
  return std::max(0, party->getATK(member) + roll(rng, DAMAGE_ROLL) - defence);
}

int BattleRules::spellDamage(RNG &rng, const Player *party, int member) {
  return 2 * party->getATK(member) + roll(rng, DAMAGE_ROLL);
}

bool BattleRules::spellRefused(const Player *party, int member, std::string &message) {
  if (party->getMP(member) >= SPELL_COST) {
    return false;
  }
  message = "Not Enough MP";
  return true;
}

std::string BattleRules::castOnParty(Player *party, int member, std::string &message) {
  std::string spell = party->getSpell(member);
  if (party->getMP(member) < SPELL_COST) {
    return "";
  }
  // Paid before the spell is told apart, so an unknown spell still costs it.
  party->setMP(member, party->getMP(member) - SPELL_COST);
  if (spell == "Rejuvenate") {
    for (int i = 0; i < PARTY_SIZE; ++i) {
      if (i != member) {
        party->setMP(i, party->getMP(i) + REJUVENATE_MP);
      }
    }
    message = "Corin restored the party's MP!";
    return "";
  }
  if (spell == "Heal") {
    for (int i = 0; i < PARTY_SIZE; ++i) {
      party->setHP(i, party->getHP(i) + HEAL_HP);
    }
    message = "Tamsin healed the party!";
    return "";
  }
  return spell;
}

void BattleRules::monsterAction(RNG &rng, Object *battle, Player *party, int attack,
                                std::string &message) {
  const int victim = roll(rng, VICTIM_ROLL);
  if (party->getHP(victim) <= 0) {
    return;
  }
  const int damage = std::max(0, attack + roll(rng, DAMAGE_ROLL) - party->getDEF(victim));
  message = party->getName(victim) + " was hit for " + std::to_string(damage) + " damage";
  party->setHP(victim, party->getHP(victim) - damage);
  if (!party->hasLivingMember()) {
    new Lose;  // the world owns it
    WorldManager::getInstance()->mark_for_delete(battle);
    WorldManager::getInstance()->mark_for_delete(party);
  }
}

int BattleRules::nextActor(int turn, const Player *party, const int *monsterHP, int monsterCount) {
  const int lastTurn = FIRST_MONSTER_TURN + monsterCount - 1;
  for (;;) {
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

void BattleRules::broadcastEnd() {
  EventEndBattle end;
  WorldManager::getInstance()->onEvent(&end);
}

#ifndef BALANCE_H
#define BALANCE_H

// The game's balance: every statistic, cost, reward, roll and chance, named
// once. To make the game easier or harder, change it here; the scenes read
// nothing of it from anywhere else.

// ---------------------------------------------------------------- the party

constexpr int PARTY_SIZE = 4;

// A member as a new game starts it, at full HP and MP.
struct MemberStart {
  const char *name;   // what the battle screens show
  const char *spell;  // the key by which the battles choose the spell's effect
  int maxHP;
  int maxMP;
  int atk;
  int def;
};

constexpr MemberStart STARTING_PARTY[PARTY_SIZE] = {
    {"Brant", "Strike", 100, 0, 20, 10},      // hits hardest; Strike needs MP he gains by levels
    {"Corin", "Rejuvenate", 150, 0, 10, 20},  // takes hits; gives the others MP
    {"Maelis", "Eruption", 75, 50, 5, 5},     // hits both monsters at once
    {"Tamsin", "Heal", 75, 50, 5, 5},         // heals the whole party
};

// ---------------------------------------------------------------- levels

constexpr int START_LEVEL = 1;       // a new party's
constexpr int START_XP_NEEDED = 10;  // experience for the level after it
constexpr int XP_NEEDED_FACTOR = 2;  // each level needs this many times the last one's
// Gained by every member at each level-up, which also refills HP and MP.
constexpr int LEVEL_HP = 10;
constexpr int LEVEL_MP = 10;
constexpr int LEVEL_ATK = 5;
constexpr int LEVEL_DEF = 5;

// ---------------------------------------------------------------- the field

constexpr int ENCOUNTER_ROLL = 100;   // a step rolls 0 to 99 ...
constexpr int ENCOUNTER_CHANCE = 20;  // ... and below this starts an encounter

// ---------------------------------------------------------------- battles

constexpr unsigned BATTLE_SEED = 10;  // each battle starts the same run of rolls
constexpr int MONSTER_COUNT = 2;      // Slailangles in a random encounter
constexpr int MONSTER_HP = 175;
constexpr int MONSTER_ATK = 30;
constexpr int MONSTER_DEF = 7;
constexpr int BOSS_HP = 1000;
constexpr int BOSS_ATK = 50;
constexpr int BOSS_DEF = 20;
constexpr int BOSS_PHASE_HP = 500;  // below this the creature shows its full form

constexpr int SPELL_COST = 10;           // MP, whatever the spell
constexpr int SPELL_ATK_FACTOR = 2;      // Strike and Eruption hit with this many times ATK
constexpr int HEAL_HP = 10;              // to every member, the dead included
constexpr int REJUVENATE_MP = 10;        // to every member but the caster
constexpr int VICTORY_XP = 10;           // for the party, once per won battle
constexpr int DAMAGE_ROLL = 5;           // a hit adds a roll of 0 to 4
constexpr int VICTIM_ROLL = PARTY_SIZE;  // a monster picks any member, the dead included

#endif

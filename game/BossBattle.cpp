#include "BossBattle.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "Balance.h"
#include "Battle.h"
#include "BattleRules.h"
#include "Dialogue.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Lose.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

constexpr int kBossCount = 1;  // the one opponent, in the rules' arrays of monsters

// The creature's picture at column 30: its partial form from row 10 while its
// HP is above BOSS_PHASE_HP, then its full form from row 9.
constexpr int kPictureColumn = 30;
constexpr int kPartialTop = 10;
constexpr int kFullTop = 9;
// clang-format off
const char *const kPartialForm[] = {  // one row of the picture per line
    R"((.) (.))",
    R"(   V   )",
    R"(  / \  )",
    R"(  \_/    )",
};
const char *const kFullForm[] = {
    R"(|\~~~/|)",
    R"((.) (.))",
    R"(\  V  /)",
    R"(/ / \ \)",
    R"(\ \_/ /)",
    R"(  | |  )",
};
// clang-format on

}  // namespace

BossBattle::BossBattle(Player *party)
    : message("Creature of Darkness partially emerges from the shadows"),
      monsterHP{BOSS_HP},
      monsterATK{BOSS_ATK},
      monsterDEF{BOSS_DEF},
      player(party) {
  // rng has just seeded from the clock; the fixed seed, the same for every
  // battle, must come after it.
  std::srand(BATTLE_SEED);
}

int BossBattle::eventHandler(Event *event) {
  if (EventKeyboard *const key = BattleRules::keyboardEvent(event)) {
    kbd(key);
    return 1;
  }
  return 0;
}

void BossBattle::kbd(EventKeyboard *e) {
  // One opponent: left and right have nothing to choose.
  selection = BattleRules::rowAfterKey(selection, e->getKey());
  const BattleRules::Command command = BattleRules::command(e->getKey(), selection, player, turn);
  if (command == BattleRules::COMMAND_ATTACK) {
    commandAttack();
  } else if (command == BattleRules::COMMAND_SPELL) {
    castSpell();
    nextTurn();
  } else if (command == BattleRules::COMMAND_REFUSED) {
    message = BattleRules::NOT_ENOUGH_MP;
  } else if (command == BattleRules::COMMAND_RUN) {
    message = "You can't run from a trainer battle!";  // and the turn stays
  }
}

void BossBattle::commandAttack() {
  const int damage = BattleRules::attackDamage(rng, player, turn, monsterDEF[target]);
  message = "Creature of Darkness of was hit for " + std::to_string(damage) + " damage";
  hitBoss(damage);
  nextTurn();
}

void BossBattle::castSpell() {
  const BattleRules::Cast cast = BattleRules::castOnParty(player, turn, message);
  message = cast.message;
  if (cast.spell == "Strike" || cast.spell == "Eruption") {
    strike(turn);  // with one opponent Eruption hits just as Strike does
  }
}

void BossBattle::strike(int member) {
  const int damage = BattleRules::spellDamage(rng, player, member);
  message = "Creature of Darkness was hit for " + std::to_string(damage) + " damage";
  hitBoss(damage);
}

void BossBattle::hitBoss(int damage) {
  const int before = monsterHP[target];
  monsterHP[target] -= damage;
  // HP only ever falls, so this can be true for one hit at most.
  if (before > BOSS_PHASE_HP && monsterHP[target] < BOSS_PHASE_HP) {
    message = "This isn't even my final form!";
  }
  if (BattleRules::beaten(monsterHP, kBossCount)) {
    win();
  }
}

void BossBattle::win() {
  player->xpGain(VICTORY_XP);
  EventEndBattle end;
  WorldManager::getInstance()->onEvent(&end);
  // After the broadcast, so that the party's own reaction comes first.
  new Dialogue(player, SCRIPT_CLOSING, END_TO_TITLE);  // the world owns it
  WorldManager::getInstance()->mark_for_delete(this);
}

void BossBattle::nextTurn() {
  const BattleRules::Turn next =
      BattleRules::passTurn(rng, player, turn, monsterHP, monsterATK, kBossCount, message);
  if (next.partyWiped) {
    Lose::replaceBattle(this, player);
  }
  turn = next.turn;
  message = next.message;
}

void BossBattle::draw() {
  // The same frame, command box and status as every battle, around another picture.
  const Position origin = getPosition();
  Battle::drawMessageLine(origin, message);
  if (monsterHP[0] > BOSS_PHASE_HP) {
    Battle::drawPicture(origin, kPictureColumn, kPartialTop, kPartialForm, std::size(kPartialForm));
  } else if (monsterHP[0] > 0) {
    Battle::drawPicture(origin, kPictureColumn, kFullTop, kFullForm, std::size(kFullForm));
  }
  if (turn <= LAST_MEMBER_TURN) {
    Battle::drawCommandBox(origin, player, turn, selection);
  }
  Battle::drawPartyStatus(origin, player);
}

std::string BossBattle::getMessage() const { return message; }

int BossBattle::getBossHP() const { return monsterHP[0]; }

void BossBattle::setBossHP(int value) { monsterHP[0] = value; }

int BossBattle::getSelection() const { return selection; }

int BossBattle::getTurn() const { return turn; }

int BossBattle::getTarget() const { return target; }

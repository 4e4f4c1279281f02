#include "BossBattle.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "Battle.h"
#include "BattleRules.h"
#include "Dialogue.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

constexpr int kBossHP = 1000;
constexpr int kBossATK = 50;
constexpr int kBossDEF = 20;
constexpr int kPhaseHP = 500;  // below this the creature shows its full form

// The creature's picture at column 30: its partial form from row 10 while its
// HP is above kPhaseHP, then its full form from row 9.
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
      monsterHP{kBossHP},
      monsterATK{kBossATK},
      monsterDEF{kBossDEF},
      player(party) {
  // rng has just seeded from the clock; the fixed seed, the same for every
  // battle, must come after it.
  std::srand(BATTLE_SEED);
}

int BossBattle::eventHandler(Event *event) { return BattleRules::passKeys(this, event); }

void BossBattle::kbd(EventKeyboard *e) {
  // One opponent: left and right have nothing to choose.
  selection = BattleRules::rowAfterKey(selection, e->getKey());
  if (e->getKey() == CHOOSE_KEY) {
    runCommand();
  }
}

void BossBattle::runCommand() {
  if (selection == ROW_ATTACK) {
    commandAttack();
  } else if (selection == ROW_SPELL) {
    BattleRules::spellCommand(this, player, turn, message);
  } else if (selection == ROW_RUN) {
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
  const std::string spell = BattleRules::castOnParty(player, turn, message);
  if (spell == "Strike" || spell == "Eruption") {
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
  if (before > kPhaseHP && monsterHP[target] < kPhaseHP) {
    message = "This isn't even my final form!";
  }
  if (monsterHP[target] <= 0) {
    win();
  }
}

void BossBattle::win() {
  player->xpGain(VICTORY_XP);
  BattleRules::broadcastEnd();
  // After the broadcast, so that the party's own reaction comes first.
  new Dialogue(player, SCRIPT_CLOSING, END_TO_TITLE);  // the world owns it
  WorldManager::getInstance()->mark_for_delete(this);
}

void BossBattle::nextTurn() {
  turn = BattleRules::nextActor(turn, player, monsterHP, 1);
  if (turn >= FIRST_MONSTER_TURN) {
    attack();  // the boss passes the turn on itself
  }
}

void BossBattle::attack() {
  BattleRules::monsterAction(rng, this, player, monsterATK[0], message);
  nextTurn();
}

void BossBattle::draw() {
  // The same frame, command box and status as every battle, around another picture.
  const Position origin = getPosition();
  Battle::drawMessageLine(origin, message);
  if (monsterHP[0] > kPhaseHP) {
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

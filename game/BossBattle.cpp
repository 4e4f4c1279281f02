#include "BossBattle.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Battle.h"
#include "Dialogue.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Lose.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

constexpr unsigned kBattleSeed = 10;  // the same rolls as every other battle
constexpr int kBossHP = 1000;
constexpr int kBossATK = 50;
constexpr int kBossDEF = 20;
constexpr int kPhaseHP = 500;  // below this the creature shows its full form
constexpr int kLastMember = PARTY_SIZE - 1;
constexpr int kBossTurn = PARTY_SIZE;
constexpr int kSpellCost = 10;
constexpr int kVictoryXP = 10;
constexpr int kKeyZ = 'z';
constexpr int kRowAttack = 0;
constexpr int kRowSpell = 1;
constexpr int kRowRun = 2;
constexpr int kColour = 7;
constexpr int kPictureColumn = 30;

// Drawn as written, blanks included; one row of the picture per line:
// clang-format off
const char *const kPartialForm[] = {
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
constexpr int kPartialTop = 10;
constexpr int kFullTop = 9;

int rollOf(RNG &rng, int sides) { return rng.roll() % sides; }

// Drawing, relative to the scene's own position.
void text(Position origin, int x, int y, const std::string &s) {
  GraphicsManager::getInstance()->drawString(Position(origin.getX() + x, origin.getY() + y), s,
                                             LEFT_JUSTIFIED, kColour);
}

template <int Rows>
void drawPicture(Position origin, int top, const char *const (&rows)[Rows]) {
  for (int i = 0; i < Rows; ++i) {
    text(origin, kPictureColumn, top + i, rows[i]);
  }
}

}  // namespace

BossBattle::BossBattle(Player *party)
    : message(),
      monsterHP(),
      monsterATK(),
      monsterDEF(),
      selection(0),
      turn(0),
      target(0),
      player(party),
      rng() {
  // rng has just seeded from the clock; the fixed seed must come after it.
  std::srand(kBattleSeed);
  message = "Creature of Darkness partially emerges from the shadows";
  monsterHP[0] = kBossHP;
  monsterATK[0] = kBossATK;
  monsterDEF[0] = kBossDEF;
}

int BossBattle::eventHandler(Event *event) {
  if (event->getType() != "__keyboard__") {
    return 0;
  }
  kbd(static_cast<EventKeyboard *>(event));
  return 1;
}

void BossBattle::kbd(EventKeyboard *e) {
  switch (e->getKey()) {
    case KEYCODE_UP:
      selection = selection - 1 < kRowAttack ? kRowRun : selection - 1;
      break;
    case KEYCODE_DOWN:
      selection = selection + 1 > kRowRun ? kRowAttack : selection + 1;
      break;
    case kKeyZ:
      runCommand();
      break;
    default:
      break;  // one opponent: left and right have nothing to choose
  }
}

void BossBattle::runCommand() {
  switch (selection) {
    case kRowAttack:
      commandAttack();
      break;
    case kRowSpell:
      commandSpell();
      break;
    case kRowRun:
      message = "You can't run from a trainer battle!";  // and the turn stays
      break;
    default:
      break;
  }
}

void BossBattle::commandAttack() {
  const int damage = std::max(0, player->getATK(turn) + rollOf(rng, 5) - monsterDEF[target]);
  message = "Creature of Darkness of was hit for " + std::to_string(damage) + " damage";
  hitBoss(damage);
  nextTurn();
}

void BossBattle::commandSpell() {
  if (player->getMP(turn) < kSpellCost) {
    message = "Not Enough MP";  // refused without using the turn
    return;
  }
  castSpell();
  nextTurn();
}

void BossBattle::castSpell() {
  const int m = turn;
  const std::string spell = player->getSpell(m);
  if (player->getMP(m) < kSpellCost) {
    return;
  }
  // Paid before the spell is told apart, so an unknown spell still costs it.
  player->setMP(m, player->getMP(m) - kSpellCost);
  if (spell == "Strike" || spell == "Eruption") {
    strike(m);  // with one opponent Eruption hits just as Strike does
  } else if (spell == "Rejuvenate") {
    rejuvenate(m);
  } else if (spell == "Heal") {
    heal();
  }
}

void BossBattle::strike(int member) {
  const int damage = 2 * player->getATK(member) + rollOf(rng, 5);
  message = "Creature of Darkness was hit for " + std::to_string(damage) + " damage";
  hitBoss(damage);
}

void BossBattle::rejuvenate(int member) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    if (i != member) {
      player->setMP(i, player->getMP(i) + kSpellCost);
    }
  }
  message = "Corin restored the party's MP!";
}

void BossBattle::heal() {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    player->setHP(i, player->getHP(i) + 10);
  }
  message = "Tamsin healed the party!";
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
  player->xpGain(kVictoryXP);
  {
    EventEndBattle end;
    WorldManager::getInstance()->onEvent(&end);
  }
  // After the broadcast, so that the party's own reaction comes first.
  new Dialogue(player, SCRIPT_CLOSING, END_TO_TITLE);  // the world owns it
  WorldManager::getInstance()->mark_for_delete(this);
}

void BossBattle::loseBattle() {
  new Lose;  // the world owns it
  WorldManager::getInstance()->mark_for_delete(this);
  WorldManager::getInstance()->mark_for_delete(player);
}

void BossBattle::nextTurn() {
  for (;;) {
    turn = turn + 1 > kBossTurn ? 0 : turn + 1;
    if (turn <= kLastMember) {
      // With the whole party down nobody is skipped, so this always ends.
      if (player->getHP(turn) <= 0 && player->hasLivingMember()) {
        continue;
      }
      return;
    }
    if (monsterHP[0] > 0) {
      attack();  // passes the turn on itself
      return;
    }
  }
}

void BossBattle::attack() {
  const int victim = rollOf(rng, 4);
  if (player->getHP(victim) <= 0) {
    nextTurn();  // a dead pick wastes the action and leaves the message
    return;
  }
  const int damage = std::max(0, monsterATK[0] + rollOf(rng, 5) - player->getDEF(victim));
  message = player->getName(victim) + " was hit for " + std::to_string(damage) + " damage";
  player->setHP(victim, player->getHP(victim) - damage);
  if (!player->hasLivingMember()) {
    loseBattle();
  }
  nextTurn();
}

void BossBattle::draw() {
  // The same frame, command box and status as every battle, around another picture.
  const Position origin = getPosition();
  Battle::drawMessageLine(origin, message);
  if (monsterHP[0] > kPhaseHP) {
    drawPicture(origin, kPartialTop, kPartialForm);
  } else if (monsterHP[0] > 0) {
    drawPicture(origin, kFullTop, kFullForm);
  }
  if (turn <= kLastMember) {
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

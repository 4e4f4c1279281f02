#include "Battle.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Lose.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

constexpr unsigned kBattleSeed = 10;  // every battle replays the same rolls
constexpr int kMonsterCount = 2;
constexpr int kMonsterHP = 175;
constexpr int kMonsterATK = 30;
constexpr int kMonsterDEF = 7;
constexpr int kLastMember = PARTY_SIZE - 1;
constexpr int kFirstMonsterTurn = PARTY_SIZE;
constexpr int kLastTurn = kFirstMonsterTurn + kMonsterCount - 1;
constexpr int kSpellCost = 10;
constexpr int kVictoryXP = 10;
constexpr int kKeyZ = 'z';
constexpr int kRowAttack = 0;
constexpr int kRowSpell = 1;
constexpr int kRowRun = 2;
constexpr int kColour = 7;
constexpr int kDashes = 100;

// Drawn as written, blanks included; one row of the picture per line:
// clang-format off
const char *const kMonsterPicture[] = {
    R"((.) (.))",
    R"( \\_// )",
    R"( / O \  )",
    R"(/_____\  )",
};
// clang-format on
constexpr int kPictureTop = 10;
constexpr int kMarkerTop = 6;
constexpr int kMarkerOffset = 3;  // over the middle of the picture's 7-cell top row
const int kMonsterColumn[kMonsterCount] = {15, 45};

int rollOf(RNG &rng, int sides) { return rng.roll() % sides; }

std::string hitMessage(int monster, int damage) {
  return "Slailangle " + std::to_string(monster + 1) + " was hit for " + std::to_string(damage) +
         " damage";
}

// Drawing, relative to the scene's own position.
void text(Position origin, int x, int y, const std::string &s) {
  GraphicsManager::getInstance()->drawString(Position(origin.getX() + x, origin.getY() + y), s,
                                             LEFT_JUSTIFIED, kColour);
}

void cell(Position origin, int x, int y, char c) {
  GraphicsManager::getInstance()->drawCh(Position(origin.getX() + x, origin.getY() + y), c,
                                         kColour);
}

// One string rather than a character at a time: the same cells, and a
// fraction of the drawing cost of the busiest screen.
void dashes(Position origin, int y, int count) { text(origin, 0, y, std::string(count, '-')); }

}  // namespace

Battle::Battle(Player *party)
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
  message = "Monsters Appear";
  for (int i = 0; i < kMonsterCount; ++i) {
    monsterHP[i] = kMonsterHP;
    monsterATK[i] = kMonsterATK;
    monsterDEF[i] = kMonsterDEF;
  }
}

int Battle::eventHandler(Event *event) {
  if (event->getType() != "__keyboard__") {
    return 0;
  }
  kbd(static_cast<EventKeyboard *>(event));
  return 1;
}

void Battle::kbd(EventKeyboard *e) {
  switch (e->getKey()) {
    case KEYCODE_UP:
      selection = selection - 1 < kRowAttack ? kRowRun : selection - 1;
      break;
    case KEYCODE_DOWN:
      selection = selection + 1 > kRowRun ? kRowAttack : selection + 1;
      break;
    case KEYCODE_LEFT:
      changeTarget(-1);
      break;
    case KEYCODE_RIGHT:
      changeTarget(1);
      break;
    case kKeyZ:
      runCommand();
      break;
    default:
      break;
  }
}

void Battle::runCommand() {
  switch (selection) {
    case kRowAttack:
      commandAttack();
      break;
    case kRowSpell:
      commandSpell();
      break;
    case kRowRun:
      endBattle();
      break;
    default:
      break;
  }
}

void Battle::commandAttack() {
  const int t = target;
  const int damage = std::max(0, player->getATK(turn) + rollOf(rng, 5) - monsterDEF[t]);
  message = hitMessage(t, damage);
  monsterHP[t] -= damage;
  afterMonstersHit();
  // Also after a victory: the battle is only marked, and the dead monsters are skipped.
  nextTurn();
}

void Battle::commandSpell() {
  if (player->getMP(turn) < kSpellCost) {
    message = "Not Enough MP";  // refused without using the turn
    return;
  }
  castSpell();
  nextTurn();
}

void Battle::castSpell() {
  const int m = turn;
  const std::string spell = player->getSpell(m);
  if (player->getMP(m) < kSpellCost) {
    return;
  }
  // Paid before the spell is told apart, so an unknown spell still costs it.
  player->setMP(m, player->getMP(m) - kSpellCost);
  if (spell == "Strike") {
    strike(m);
  } else if (spell == "Rejuvenate") {
    rejuvenate(m);
  } else if (spell == "Eruption") {
    eruption(m);
  } else if (spell == "Heal") {
    heal();
  }
}

void Battle::strike(int member) {
  const int damage = 2 * player->getATK(member) + rollOf(rng, 5);
  message = hitMessage(target, damage);
  monsterHP[target] -= damage;
  afterMonstersHit();
}

void Battle::rejuvenate(int member) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    if (i != member) {
      player->setMP(i, player->getMP(i) + kSpellCost);
    }
  }
  message = "Corin restored the party's MP!";
}

void Battle::eruption(int member) {
  const int damage = 2 * player->getATK(member) + rollOf(rng, 5);
  for (int i = 0; i < kMonsterCount; ++i) {
    monsterHP[i] -= damage;  // the dead too: their HP only sinks further
  }
  message = "Both Slailangles were hit for " + std::to_string(damage) + " damage";
  afterMonstersHit();
}

void Battle::heal() {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    player->setHP(i, player->getHP(i) + 10);
  }
  message = "Tamsin healed the party!";
}

void Battle::afterMonstersHit() {
  if (!monsterAlive(target)) {
    changeTarget(1);
  }
  if (!monsterAlive(0) && !monsterAlive(1)) {
    win();
  }
}

void Battle::win() {
  player->xpGain(kVictoryXP);
  endBattle();
}

void Battle::endBattle() {
  {
    EventEndBattle end;
    WorldManager::getInstance()->onEvent(&end);
  }
  WorldManager::getInstance()->mark_for_delete(this);
}

void Battle::loseBattle() {
  new Lose;  // the world owns it
  WorldManager::getInstance()->mark_for_delete(this);
  WorldManager::getInstance()->mark_for_delete(player);
}

void Battle::nextTurn() {
  for (;;) {
    turn = turn + 1 > kLastTurn ? 0 : turn + 1;
    if (turn <= kLastMember) {
      // With the whole party down nobody is skipped, so this always ends.
      if (player->getHP(turn) <= 0 && player->hasLivingMember()) {
        continue;
      }
      return;
    }
    if (monsterAlive(turn - kFirstMonsterTurn)) {
      attack();  // passes the turn on itself
      return;
    }
  }
}

void Battle::attack() {
  const int k = turn - kFirstMonsterTurn;
  const int victim = rollOf(rng, 4);
  if (player->getHP(victim) <= 0) {
    nextTurn();  // a dead pick wastes the action and leaves the message
    return;
  }
  const int damage = std::max(0, monsterATK[k] + rollOf(rng, 5) - player->getDEF(victim));
  message = player->getName(victim) + " was hit for " + std::to_string(damage) + " damage";
  player->setHP(victim, player->getHP(victim) - damage);
  if (!player->hasLivingMember()) {
    loseBattle();
  }
  nextTurn();
}

void Battle::changeTarget(int direction) {
  target = direction > 0 ? target + 1 : target - 1;
  if (target == 0 && !monsterAlive(0) && monsterAlive(1)) {
    target = 1;
  } else if (target == 1 && !monsterAlive(1) && monsterAlive(0)) {
    target = 0;
  }
  if (target < 0) {
    target = monsterAlive(1) ? 1 : 0;
  }
  if (target > 1) {
    target = monsterAlive(0) ? 0 : 1;
  }
}

bool Battle::monsterAlive(int monster) const { return monsterHP[monster] > 0; }

void Battle::draw() {
  const Position origin = getPosition();
  drawMessageLine(origin, message);
  for (int k = 0; k < kMonsterCount; ++k) {
    if (!monsterAlive(k)) {
      continue;  // the dead leave their cells empty
    }
    const int column = kMonsterColumn[k];
    if (target == k) {
      cell(origin, column + kMarkerOffset, kMarkerTop, '|');
      cell(origin, column + kMarkerOffset, kMarkerTop + 1, 'V');
    }
    for (int row = 0; row < 4; ++row) {
      text(origin, column, kPictureTop + row, kMonsterPicture[row]);
    }
  }
  if (turn <= kLastMember) {
    drawCommandBox(origin, player, turn, selection);
  }
  drawPartyStatus(origin, player);
}

void Battle::drawMessageLine(Position origin, const std::string &message) {
  dashes(origin, 0, kDashes);
  text(origin, 0, 1, message);
  dashes(origin, 2, kDashes);
}

void Battle::drawCommandBox(Position origin, const Player *party, int member, int selection) {
  dashes(origin, 15, kDashes);
  dashes(origin, 17, 8);
  cell(origin, 8, 16, '|');
  text(origin, 0, 16, party->getName(member));
  text(origin, 0, 18, "    Attack");
  text(origin, 0, 19, "    " + party->getSpell(member));
  text(origin, 0, 20, "    Run");
  text(origin, 0, 18 + selection, " ->");
  dashes(origin, 23, kDashes);
}

void Battle::drawPartyStatus(Position origin, const Player *party) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    const int x = 15 + 15 * i;
    text(origin, x, 16, party->getName(i));
    text(origin, x, 17,
         "HP: " + std::to_string(party->getHP(i)) + "/" + std::to_string(party->getMaxHP(i)));
    text(origin, x, 18,
         "MP: " + std::to_string(party->getMP(i)) + "/" + std::to_string(party->getMaxMP(i)));
  }
}

std::string Battle::getMessage() const { return message; }

int Battle::getMonsterHP(int monster) const { return monsterHP[monster]; }

void Battle::setMonsterHP(int monster, int value) { monsterHP[monster] = value; }

int Battle::getSelection() const { return selection; }

int Battle::getTurn() const { return turn; }

int Battle::getTarget() const { return target; }

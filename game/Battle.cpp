#include "Battle.h"

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>

#include "Balance.h"
#include "BattleRules.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Lose.h"
#include "Player.h"
#include "WorldManager.h"

namespace {

// The battle screen, in cells from the scene's position. Rules of dashes are
// wider than the terminal, so each fills its row.
constexpr int kRuleLength = 100;
constexpr int kTopRuleRow = 0;
constexpr int kMessageRow = 1;
constexpr int kMessageRuleRow = 2;
constexpr int kCommandRuleRow = 15;   // the command box from here down
constexpr int kNameRow = 16;          // the member whose turn it is
constexpr int kNameRuleRow = 17;      // under the name ...
constexpr int kNameWidth = 8;         // ... as wide as the box's name cell
constexpr int kNameBarColumn = 8;     // the bar closing the name cell
constexpr int kFirstCommandRow = 18;  // Attack; the spell and Run below, in ROW_ order
constexpr int kBottomRuleRow = 23;
constexpr const char *kCommandIndent = "    ";  // the marker " ->" covers three of it
constexpr int kStatusTop = 16;                  // name, HP and MP rows of each member
constexpr int kStatusColumn = 15;               // member 0's; each next one further right
constexpr int kStatusSpacing = 15;

// Each monster: its picture from row 10 at its column, and over the target
// a marker at the middle of the picture's 7-cell top row.
constexpr int kPictureTop = 10;
constexpr int kMarkerTop = 6;
constexpr int kMarkerOffset = 3;
const int kMonsterColumn[MONSTER_COUNT] = {15, 45};
// clang-format off
const char *const kMonsterPicture[] = {  // one row of the picture per line
    R"((.) (.))",
    R"( \\_// )",
    R"( / O \  )",
    R"(/_____\  )",
};
// clang-format on

std::string hitMessage(int monster, int damage) {
  return "Slailangle " + std::to_string(monster + 1) + " was hit for " + std::to_string(damage) +
         " damage";
}

// Drawing, relative to the scene's own position.
void text(Position origin, int x, int y, const std::string &s) {
  GraphicsManager::getInstance()->drawString(Position(origin.getX() + x, origin.getY() + y), s,
                                             LEFT_JUSTIFIED, COLOUR_WHITE);
}

void cell(Position origin, int x, int y, char c) {
  GraphicsManager::getInstance()->drawCh(Position(origin.getX() + x, origin.getY() + y), c,
                                         COLOUR_WHITE);
}

// One string rather than a character at a time: the same cells, and a
// fraction of the drawing cost of the busiest screen.
void dashes(Position origin, int y, int count) { text(origin, 0, y, std::string(count, '-')); }

}  // namespace

Battle::Battle(Player *party)
    : message("Monsters Appear"),
      monsterHP{MONSTER_HP, MONSTER_HP},
      monsterATK{MONSTER_ATK, MONSTER_ATK},
      monsterDEF{MONSTER_DEF, MONSTER_DEF},
      player(party) {
  // rng has just seeded from the clock; the fixed seed must come after it.
  std::srand(BATTLE_SEED);
}

void Battle::kbd(EventKeyboard *e) {
  const int key = e->getKey();
  selection = BattleRules::rowAfterKey(selection, key);
  if (key == KEYCODE_LEFT) {
    changeTarget(-1);
  } else if (key == KEYCODE_RIGHT) {
    changeTarget(1);
  }
  switch (BattleRules::command(key, selection, player, turn)) {
    case BattleRules::COMMAND_ATTACK:
      commandAttack();
      break;
    case BattleRules::COMMAND_SPELL:
      castSpell();
      nextTurn();
      break;
    case BattleRules::COMMAND_REFUSED:
      message = BattleRules::NOT_ENOUGH_MP;
      break;
    case BattleRules::COMMAND_RUN:
      endBattle();
      break;
    case BattleRules::COMMAND_NONE:
      break;
  }
}

int Battle::eventHandler(Event *event) {
  if (EventKeyboard *const key = BattleRules::keyboardEvent(event)) {
    kbd(key);
    return 1;
  }
  return 0;
}

void Battle::commandAttack() {
  const int t = target;
  const int damage = BattleRules::attackDamage(rng, player, turn, monsterDEF[t]);
  message = hitMessage(t, damage);
  monsterHP[t] -= damage;
  afterMonstersHit();
  // Also after a victory: the battle is only marked, and the dead monsters are skipped.
  nextTurn();
}

void Battle::castSpell() {
  const BattleRules::Cast cast = BattleRules::castOnParty(player, turn, message);
  message = cast.message;
  if (cast.spell == "Strike") {
    strike(turn);
  } else if (cast.spell == "Eruption") {
    eruption(turn);
  }
}

void Battle::strike(int member) {
  const int damage = BattleRules::spellDamage(rng, player, member);
  message = hitMessage(target, damage);
  monsterHP[target] -= damage;
  afterMonstersHit();
}

void Battle::eruption(int member) {
  const int damage = BattleRules::spellDamage(rng, player, member);
  for (int i = 0; i < MONSTER_COUNT; ++i) {
    monsterHP[i] -= damage;  // the dead too: their HP only sinks further
  }
  message = "Both Slailangles were hit for " + std::to_string(damage) + " damage";
  afterMonstersHit();
}

void Battle::afterMonstersHit() {
  if (!monsterAlive(target)) {
    changeTarget(1);
  }
  if (BattleRules::beaten(monsterHP, MONSTER_COUNT)) {
    win();
  }
}

void Battle::win() {
  player->xpGain(VICTORY_XP);
  endBattle();
}

void Battle::endBattle() {
  EventEndBattle end;
  WorldManager::getInstance()->onEvent(&end);
  WorldManager::getInstance()->mark_for_delete(this);
}

void Battle::nextTurn() {
  const BattleRules::Turn next =
      BattleRules::passTurn(rng, player, turn, monsterHP, monsterATK, MONSTER_COUNT, message);
  turn = next.turn;
  message = next.message;
  if (next.partyWiped) {
    Lose::replaceBattle(this, player);
  }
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
  for (int k = 0; k < MONSTER_COUNT; ++k) {
    if (!monsterAlive(k)) {
      continue;  // the dead leave their cells empty
    }
    const int column = kMonsterColumn[k];
    if (target == k) {
      cell(origin, column + kMarkerOffset, kMarkerTop, '|');
      cell(origin, column + kMarkerOffset, kMarkerTop + 1, 'V');
    }
    drawPicture(origin, column, kPictureTop, kMonsterPicture, std::size(kMonsterPicture));
  }
  if (turn <= LAST_MEMBER_TURN) {
    drawCommandBox(origin, player, turn, selection);
  }
  drawPartyStatus(origin, player);
}

void Battle::drawMessageLine(Position origin, const std::string &message) {
  dashes(origin, kTopRuleRow, kRuleLength);
  text(origin, 0, kMessageRow, message);
  dashes(origin, kMessageRuleRow, kRuleLength);
}

void Battle::drawCommandBox(Position origin, const Player *party, int member, int selection) {
  const std::string indent = kCommandIndent;
  dashes(origin, kCommandRuleRow, kRuleLength);
  dashes(origin, kNameRuleRow, kNameWidth);
  cell(origin, kNameBarColumn, kNameRow, '|');
  text(origin, 0, kNameRow, party->getName(member));
  text(origin, 0, kFirstCommandRow + ROW_ATTACK, indent + "Attack");
  text(origin, 0, kFirstCommandRow + ROW_SPELL, indent + party->getSpell(member));
  text(origin, 0, kFirstCommandRow + ROW_RUN, indent + "Run");
  text(origin, 0, kFirstCommandRow + selection, " ->");
  dashes(origin, kBottomRuleRow, kRuleLength);
}

void Battle::drawPartyStatus(Position origin, const Player *party) {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    const int x = kStatusColumn + kStatusSpacing * i;
    text(origin, x, kStatusTop, party->getName(i));
    text(origin, x, kStatusTop + 1,
         "HP: " + std::to_string(party->getHP(i)) + "/" + std::to_string(party->getMaxHP(i)));
    text(origin, x, kStatusTop + 2,
         "MP: " + std::to_string(party->getMP(i)) + "/" + std::to_string(party->getMaxMP(i)));
  }
}

void Battle::drawPicture(Position origin, int column, int top, const char *const rows[],
                         std::size_t rowCount) {
  for (std::size_t i = 0; i < rowCount; ++i) {
    text(origin, column, top + static_cast<int>(i), rows[i]);
  }
}

std::string Battle::getMessage() const { return message; }

int Battle::getMonsterHP(int monster) const { return monsterHP[monster]; }

void Battle::setMonsterHP(int monster, int value) { monsterHP[monster] = value; }

int Battle::getSelection() const { return selection; }

int Battle::getTurn() const { return turn; }

int Battle::getTarget() const { return target; }
